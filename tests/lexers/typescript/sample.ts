// A typed repository: exercises the corners of the TypeScript lexer.
import type { Request, Response } from 'express';
import * as path from "node:path";

/** A thing with an id. */
export interface Entity {
  readonly id: number;
  name?: string;
}

type Maybe<T> = T | null | undefined;
type Keys = keyof Entity;
type Handler = (req: Request, res: Response) => Promise<void>;

enum Color {
  Red = 'RED',
  Green = 'GREEN',
}

declare module 'express' {
  interface Request {
    user?: Entity;
  }
}

namespace Util {
  export const VERSION = 2;
}

function sealed(constructor: Function) {
  Object.seal(constructor);
}

@sealed
export abstract class Repository<T extends Entity> implements Iterable<T> {
  private items: Map<number, T> = new Map();
  protected static count = 0;

  constructor(private readonly name: string) {}

  public add(item: T): this {
    this.items.set(item.id, item);
    Repository.count++;
    return this;
  }

  find(id: number): Maybe<T> {
    return this.items.get(id) ?? null;
  }

  abstract validate(item: unknown): item is T;

  *[Symbol.iterator](): Iterator<T> {
    yield* this.items.values();
  }
}

function numbers(): number[] {
  const hex = 0xff;
  const oct = 0o17;
  const bin = 0b11;
  const big: bigint = 10n;
  const sep = 1_000;
  const float = 2.5e-3;
  return [hex, oct, bin, Number(big), sep, float, .5];
}

function strings(name: string): string {
  const single = 'it\'s';
  const double = "say \"hi\"";
  const template = `Hello ${name.toUpperCase()} and ${`nested ${name}`}`;
  const pattern = /^[a-z]+\/\d+$/gi;
  const divided = name.length / 2;
  return single + double + template + pattern.source + divided;
}

const assertion = <const>['a', 'b'];
const cast = (window as any).value as string;
let value: unknown = 'x';
if (typeof value === 'string' && value satisfies string) {
  console.log(value.length);
}

export const handler: Handler = async (req, res) => {
  for (const [key, entity] of Object.entries(req.params)) {
    switch (key) {
      case 'id':
        break;
      default:
        res.send(entity);
    }
  }
};

/* A block comment
   across lines */
export default function main(args: string[]): void {
  let i = 0;
  while (i < args.length) {
    i++;
  }
  try {
    path.join(...args);
  } catch (e: unknown) {
    throw e;
  }
}
