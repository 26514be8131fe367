#!/usr/bin/env python3
# -*- coding: utf-8 -*-
"""A small task queue: exercises the corners of the Python lexer."""

from __future__ import annotations

import asyncio
import re
from dataclasses import dataclass, field
from typing import Any, Callable

__all__ = ['Task', 'Queue']

PATTERN = re.compile(r'^(?P<name>\w+)\s*=\s*(?P<value>.*)$')
RAW_BYTES = rb'\x00\xff'
BYTES = b'bytes \x41'
UNICODE = u'caf\u00e9'


@dataclass(frozen=True)
class Task:
    """One unit of work.

    Attributes:
        name: what to call it
    """

    name: str
    priority: int = 0
    tags: list[str] = field(default_factory=list)

    def __lt__(self, other: Task) -> bool:
        return self.priority < other.priority

    @property
    def label(self) -> str:
        return f'{self.name!r} ({self.priority:>3d})'


class Queue:
    '''A priority queue of tasks.'''

    def __init__(self, *tasks: Task, **options: Any) -> None:
        self._tasks = sorted(tasks)
        self._options = options

    def __len__(self):
        return len(self._tasks)

    async def run(self, worker: Callable[[Task], Any]) -> None:
        while self._tasks:
            task = self._tasks.pop(0)
            try:
                await asyncio.to_thread(worker, task)
            except (ValueError, KeyError) as error:
                print(f"failed: {error}", file=sys.stderr)
                raise
            finally:
                pass


def numbers():
    decimal = 1234567890
    separated = 1_000_000
    hexadecimal = 0xDEAD_BEEF
    octal = 0o755
    binary = 0b1010
    floating = 3.14159
    exponent = 6.022e23
    negative_exponent = 1e-9
    leading = .5
    trailing = 5.
    imaginary = 3j
    complex_number = 1.5 + 2.5J
    return decimal + separated + hexadecimal + octal + binary


def strings(name):
    single = 'it\'s'
    double = "say \"hi\"\n"
    triple = """three
    lines "quoted" inside
    """
    triple_single = '''also
    three'''
    formatted = F"Hello, {name.upper()}!"
    raw = R'C:\path\to\file'
    continued = 'one \
two'
    broken = 'never closed
    return single, double, triple, triple_single, formatted, raw, continued


def control(values):
    result = []
    for index, value in enumerate(values):
        if value is None:
            continue
        elif value and not isinstance(value, str):
            result.append(value)
        else:
            break
    with open(__file__) as handle:
        lines = [line for line in handle if line.strip()]
    squares = {x: x ** 2 for x in range(10) if x % 2 == 0}
    match values:
        case [first, *rest]:
            print(first, rest)
        case _:
            pass
    lambda_ = lambda x, y=2: x @ y
    global PATTERN
    del result[0:1]
    assert len(lines) >= 0, "lines"
    return result, squares, lambda_


def generator():
    yield from range(3)
    nonlocal_value = None
    return nonlocal_value


if __name__ == '__main__':
    import sys
    queue = Queue(Task('a', 2), Task('b', 1))
    asyncio.run(queue.run(print))
    sys.exit(0 if len(queue) == 0 else 1)
