// The signed-in window's code, fetched apart from the entry: the main layout, and the
// features' store actions its views use.
export { MainLayout } from './MainLayout';
export { addFeatureSlices, hasFeatureSlices } from '../../store/featureSlices';
