import { isJsonObject, type JsonObject } from '../json';

// A socket's frames are described once, as a table from each frame type to its fields and their
// kinds. The table gives both the frames' TypeScript union and the parser that checks a frame
// against it where it arrives, so nothing past the socket reads an unchecked field.

interface FieldTypes {
  text: string;
  /** Finite numbers only. */
  number: number;
  boolean: boolean;
  object: JsonObject;
  list: unknown[];
}

export type FieldKind = keyof FieldTypes;
export type FrameFields = Readonly<Record<string, FieldKind>>;
export type FrameSchemas = Readonly<Record<string, FrameFields>>;

/** Every field may be missing: the handlers decide what a frame without one means. */
type FieldsOf<Fields extends FrameFields> = {
  -readonly [Key in keyof Fields]?: FieldTypes[Fields[Key]];
};

/** One member per frame type, told apart by `type`. */
export type FrameUnion<Schemas extends FrameSchemas> = {
  [Type in keyof Schemas & string]: { type: Type } & FieldsOf<Schemas[Type]>;
}[keyof Schemas & string];

const KIND_CHECKS: { [Kind in FieldKind]: (value: unknown) => boolean } = {
  text: (value) => typeof value === 'string',
  number: (value) => typeof value === 'number' && Number.isFinite(value),
  boolean: (value) => typeof value === 'boolean',
  object: isJsonObject,
  list: Array.isArray,
};

/**
 * The parser of one socket's frames, as the socket hands them on (anything that was not a JSON
 * object arrives as an empty one). A frame without a text `type` is malformed: it is dropped with a warning. A frame of a type the table does not list is dropped
 * quietly (the service may speak of things this client does not show). A field of the wrong
 * kind is left out, as if it had not been sent; fields the table does not list are not kept.
 */
export function frameParser<Schemas extends FrameSchemas>(
  socketName: string,
  schemas: Schemas,
): (value: JsonObject) => FrameUnion<Schemas> | null {
  return (value) => {
    if (typeof value.type !== 'string') {
      console.warn(`${socketName}: dropped a malformed frame`);
      return null;
    }
    const { type } = value;
    if (!Object.hasOwn(schemas, type)) return null;
    const frame: JsonObject = { type };
    for (const [key, kind] of Object.entries(schemas[type] ?? {})) {
      if (Object.hasOwn(value, key) && KIND_CHECKS[kind](value[key])) frame[key] = value[key];
    }
    return frame as FrameUnion<Schemas>;
  };
}
