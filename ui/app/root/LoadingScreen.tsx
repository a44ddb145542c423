import { Spinner } from '../../core/widgets/Spinner';

/** Shown while the stored sign-in is being checked: a spinner on black. */
export function LoadingScreen() {
  return (
    <div className="loading-screen">
      <Spinner size="large" />
    </div>
  );
}
