// Loads the TypeScript benchmark through the interface's own Vite configuration and runs it in
// this Node process, over a jsdom document (React draws into it as into a page's).
import { createRequire } from "node:module";
import { fileURLToPath, pathToFileURL } from "node:url";

const uiRoot = fileURLToPath(new URL("../../ui/", import.meta.url));
const requireFromUi = createRequire(`${uiRoot}package.json`);
const { JSDOM } = await import(
  pathToFileURL(requireFromUi.resolve("jsdom")).href
);
const { createServer } = await import(
  pathToFileURL(requireFromUi.resolve("vite")).href
);

const { window } = new JSDOM("<!doctype html><html><body></body></html>", {
  pretendToBeVisual: true,
});
for (const name of [
  "window",
  "document",
  "navigator",
  "HTMLElement",
  "Node",
  "MutationObserver",
]) {
  Object.defineProperty(globalThis, name, {
    value: name === "window" ? window : window[name],
    configurable: true,
  });
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const server = await createServer({
  root: uiRoot,
  configFile: `${uiRoot}vite.config.ts`,
  appType: "custom",
  logLevel: "error",
  server: { middlewareMode: true, hmr: false, watch: null },
});
try {
  const { runHomeSidebarBenchmark } = await server.ssrLoadModule(
    fileURLToPath(new URL("./homeSidebarBench.ts", import.meta.url)),
  );
  const react = await import(
    pathToFileURL(requireFromUi.resolve("react")).href
  );
  const reactDom = await import(
    pathToFileURL(requireFromUi.resolve("react-dom/client")).href
  );
  runHomeSidebarBenchmark({
    act: react.act,
    createElement: react.createElement,
    createRoot: reactDom.createRoot,
  });
} finally {
  await server.close();
}
process.exit(0);
