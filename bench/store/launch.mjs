// Loads the TypeScript benchmark through the interface's own Vite configuration (its
// aliases and build-time definitions) and runs it in this Node process.
import { createRequire } from "node:module";
import { fileURLToPath, pathToFileURL } from "node:url";

const uiRoot = fileURLToPath(new URL("../../ui/", import.meta.url));
const vitePath = createRequire(`${uiRoot}package.json`).resolve("vite");
const { createServer } = await import(pathToFileURL(vitePath).href);

const server = await createServer({
  root: uiRoot,
  configFile: `${uiRoot}vite.config.ts`,
  appType: "custom",
  logLevel: "error",
  server: { middlewareMode: true, hmr: false, watch: null },
});
try {
  const { runStoreBenchmark } = await server.ssrLoadModule(
    fileURLToPath(new URL("./storeBench.ts", import.meta.url)),
  );
  await runStoreBenchmark();
} finally {
  await server.close();
}
// Toasts pushed by the benchmark leave their five-second removal timers behind.
process.exit(0);
