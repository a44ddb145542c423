// Runs a TypeScript benchmark in this Node process, loaded through the interface's own Vite
// configuration (its aliases and build-time definitions).
import { createRequire } from "node:module";
import { fileURLToPath, pathToFileURL } from "node:url";

const uiRoot = fileURLToPath(new URL("../../ui/", import.meta.url));
const requireFromUi = createRequire(`${uiRoot}package.json`);

/** Imports a package as the interface resolves it; this folder has no packages of its own. */
export function importFromUi(name) {
  return import(pathToFileURL(requireFromUi.resolve(name)).href);
}

/** Loads the module at `moduleUrl` through Vite and hands it to `run`; resolves with its result. */
export async function withUiModule(moduleUrl, run) {
  const { createServer } = await importFromUi("vite");
  const server = await createServer({
    root: uiRoot,
    configFile: `${uiRoot}vite.config.ts`,
    appType: "custom",
    logLevel: "error",
    server: { middlewareMode: true, hmr: false, watch: null },
  });
  try {
    return await run(await server.ssrLoadModule(fileURLToPath(moduleUrl)));
  } finally {
    await server.close();
  }
}
