import { expect, test } from '@playwright/test';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';

// Image compression needs a real canvas and image decoder, which jsdom lacks: the module runs
// here in Chromium on its own (it imports nothing).
const MODULE = fileURLToPath(new URL('../../ui/core/images/imageFiles.ts', import.meta.url));

interface Outcome {
  width?: number;
  height?: number;
  type?: string;
  /** The colour of the top-left pixel of the result. */
  corner?: number[];
  error?: string;
}

declare global {
  interface Window {
    compressCase(kind: 'png' | 'text', width: number, height: number): Promise<Outcome>;
  }
}

test('compressImage scales down, fills transparency dark and refuses what is no image', async ({
  page,
}) => {
  const source = await readFile(MODULE, 'utf8');
  const { outputText } = ts.transpileModule(source, {
    compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
  });
  await page.setContent('<!doctype html><title>images</title>');
  await page.addScriptTag({
    type: 'module',
    content: `${outputText}
window.compressCase = async (kind, width, height) => {
  let file;
  if (kind === 'png') {
    const canvas = new OffscreenCanvas(width, height);
    canvas.getContext('2d');
    file = await canvas.convertToBlob({ type: 'image/png' });
  } else {
    file = new Blob(['not an image'], { type: 'text/plain' });
  }
  try {
    const url = await compressImage(file, 256);
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = new OffscreenCanvas(image.naturalWidth, image.naturalHeight);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return {
      width: image.naturalWidth,
      height: image.naturalHeight,
      type: url.slice(0, url.indexOf(';')),
      corner: Array.from(context.getImageData(0, 0, 1, 1).data),
    };
  } catch (error) {
    return { error: error.message };
  }
};`,
  });
  await page.waitForFunction(() => typeof window.compressCase === 'function');

  const run = (kind: 'png' | 'text', width = 0, height = 0) =>
    page.evaluate(([k, w, h]) => window.compressCase(k, w, h), [kind, width, height] as const);

  const large = await run('png', 4000, 1000);
  expect(large).toMatchObject({ width: 256, height: 64, type: 'data:image/jpeg' });
  // JPEG is lossy: the dark fill comes back within a few steps of #0c0c0c.
  for (const [channel, value] of (large.corner ?? []).slice(0, 3).entries()) {
    expect(Math.abs(value - 0x0c), `channel ${channel}`).toBeLessThanOrEqual(3);
  }
  expect(await run('png', 100, 50)).toMatchObject({ width: 100, height: 50 });
  expect(await run('png', 1, 5000)).toMatchObject({ width: 1, height: 256 });
  expect(await run('text')).toEqual({ error: 'Неподдерживаемый формат изображения' });
});
