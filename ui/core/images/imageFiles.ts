/** Longest side of a picked image unless the caller asks for another. */
export const DEFAULT_LONGEST_SIDE = 256;
export const DEFAULT_JPEG_QUALITY = 0.85;

/** What a transparent part of an image becomes: JPEG has no transparency. */
const BACKDROP = '#0c0c0c';

export const IMAGE_TYPES = 'image/png,image/jpeg,image/webp,image/gif';

/** A picked or compressed image that could not be made; its message is for the user. */
export class ImageError extends Error {}

/** The size an image is drawn at: never enlarged, the longest side at most the limit, at least 1 px. */
export function targetSize(
  width: number,
  height: number,
  longestSide: number,
): { width: number; height: number } {
  const scale = Math.min(1, longestSide / Math.max(width, height));
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}

function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(new ImageError('Не удалось прочитать файл'));
    reader.readAsDataURL(file);
  });
}

function decode(dataUrl: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new ImageError('Неподдерживаемый формат изображения'));
    image.src = dataUrl;
  });
}

/**
 * The file as a JPEG data address: scaled down to the longest side, transparent parts on a
 * dark backdrop, an animated GIF by its first frame.
 */
export async function compressImage(
  file: Blob,
  longestSide = DEFAULT_LONGEST_SIDE,
  quality = DEFAULT_JPEG_QUALITY,
): Promise<string> {
  const image = await decode(await readAsDataUrl(file));
  const { width, height } = targetSize(image.naturalWidth, image.naturalHeight, longestSide);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) throw new ImageError('Не удалось обработать изображение');
  context.fillStyle = BACKDROP;
  context.fillRect(0, 0, width, height);
  context.drawImage(image, 0, 0, width, height);
  return canvas.toDataURL('image/jpeg', quality);
}

/**
 * Lets the user choose one image file and returns it compressed. Rejects with an ImageError
 * when no file was chosen or the file cannot be made into an image.
 */
export function pickImage(longestSide = DEFAULT_LONGEST_SIDE): Promise<string> {
  return new Promise((resolve, reject) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = IMAGE_TYPES;
    input.addEventListener('change', () => {
      const file = input.files?.[0];
      if (!file) {
        reject(new ImageError('Файл не выбран'));
        return;
      }
      compressImage(file, longestSide).then(resolve, reject);
    });
    input.click();
  });
}
