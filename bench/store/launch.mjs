// Runs the store benchmark through the interface's own Vite configuration.
import { withUiModule } from "../support/uiModule.mjs";

await withUiModule(new URL("./storeBench.ts", import.meta.url), ({ runStoreBenchmark }) =>
  runStoreBenchmark(),
);
// Toasts pushed by the benchmark leave their five-second removal timers behind.
process.exit(0);
