// Runs the home sidebar benchmark through the interface's own Vite configuration, over a jsdom
// document (React draws into it as into a page's).
import { importFromUi, withUiModule } from "../support/uiModule.mjs";

const { JSDOM } = await importFromUi("jsdom");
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

const react = await importFromUi("react");
const reactDom = await importFromUi("react-dom/client");
await withUiModule(
  new URL("./homeSidebarBench.ts", import.meta.url),
  ({ runHomeSidebarBenchmark }) =>
    runHomeSidebarBenchmark({
      act: react.act,
      createElement: react.createElement,
      createRoot: reactDom.createRoot,
    }),
);
process.exit(0);
