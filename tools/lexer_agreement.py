#!/usr/bin/env python3
"""Compares our lexers with Pygments on real source files of this machine.

For each language, every character outside white space is put in one class
by each side: comment, string, number, keyword or other. The agreement of a
class is the share of characters where both sides say that class, among the
characters where either side says it; the total is the same over the four
classes together. Keyword agreement means something only once keywords are
styled (tag detection in block analysis).

  tools/lexer_agreement.py [-b BUILD_DIR] [--max-bytes N] [--show N [--ignore CLASS]] [LANGUAGE...]

--show N prints N stretches of disagreement per language, to see what to fix;
--ignore CLASS leaves that class out of them.
A dev tool, not part of the test suite.
"""
import argparse, glob, os, subprocess, sys
from collections import Counter

try:
    from pygments.lexers import get_lexer_by_name
    from pygments import token as T
except ImportError:
    sys.exit("lexer_agreement: needs Pygments (apt-get install python3-pygments)")

HOME = os.path.expanduser('~')
# language: (our LexerName, Pygments lexer, file patterns)
LANGUAGES = {
    'c': ('C', 'c', ['/usr/include/*.h', '/usr/include/*/*.h', '/usr/share/doc/**/*.c', '/usr/src/**/*.c']),
    'cpp': ('C++', 'cpp', ['/usr/include/c++/*/bits/*.h', '/usr/include/c++/*/bits/*.tcc', '/usr/src/googletest/**/*.cc',
                           '/usr/include/x86_64-linux-gnu/qt6/QtCore/*.h', '/usr/include/benchmark/*.h', '/usr/include/unicode/*.h']),
    'csharp': ('C#', 'csharp', ['/usr/lib/node_modules/**/*.cs']),
    'java': ('Java', 'java', ['/usr/share/doc/source-highlight/*.java', '/usr/lib/node_modules/**/*.java']),
    'javascript': ('JavaScript', 'javascript', ['/usr/lib/node_modules/npm/lib/**/*.js', '/usr/share/javascript/**/*.js',
                                               '/usr/lib/node_modules/npm/node_modules/**/*.js']),
    'typescript': ('TypeScript', 'typescript', ['/usr/lib/node_modules/**/*.ts', '/usr/lib/node_modules/**/*.mts',
                                               '/usr/lib/node_modules/**/*.cts']),
    'json': ('JSON', 'json', ['/usr/share/**/*.json', '/usr/lib/node_modules/npm/**/*.json']),
    'python': ('Python', 'python', ['/usr/lib/python3/dist-packages/**/*.py', '/usr/lib/python3.*/*.py']),
    'pascal': ('Pascal', 'delphi', ['/usr/share/doc/fp-*/**/*.pas', '/usr/share/doc/fp-*/**/*.pp', '/usr/share/fpcsrc/**/*.pas',
                                    '/usr/share/fpcsrc/**/*.pp']),
    'go': ('Go', 'go', ['/usr/share/doc/**/*.go', '/usr/lib/go*/src/**/*.go', HOME + '/go/pkg/mod/**/*.go']),
    'rust': ('Rust', 'rust', [HOME + '/.rustup/toolchains/*/lib/rustlib/src/rust/library/**/*.rs', HOME + '/.cargo/registry/src/**/*.rs',
                              HOME + '/.rustup/**/*.rs']),
    'php': ('PHP', 'php', ['/usr/lib/google-cloud-sdk/**/*.php', '/usr/share/php/**/*.php']),
    'html': ('HTML', 'html', ['/usr/share/doc/**/*.html']),
    'xml': ('XML', 'xml', ['/usr/share/**/*.xml']),
    'css': ('CSS', 'css', ['/usr/share/**/*.css', '/usr/lib/python3/dist-packages/**/*.css']),
    'sql': ('SQL', 'sql', ['/usr/share/postgresql/**/*.sql', '/usr/share/doc/**/*.sql']),
    'bash': ('Bash', 'bash', ['/usr/bin/[bxl]z*', '/usr/bin/z*', '/usr/bin/gpgrt-config', '/usr/bin/dpkg-maintscript-helper',
                              '/usr/bin/ldd', '/usr/bin/memusage', '/usr/bin/ssh-copy-id', '/usr/bin/savelog', '/usr/bin/tzselect',
                              '/usr/bin/ucf', '/usr/bin/gettextize', '/usr/bin/ps2*', '/usr/share/**/*.sh', '/etc/**/*.sh',
                              HOME + '/.pyenv/**/*.sh']),
    'batch': ('Batch', 'batch', ['/usr/lib/node_modules/**/*.cmd', '/usr/lib/node_modules/**/*.bat', '/usr/share/**/*.bat',
                                 HOME + '/.pyenv/**/*.bat']),
    'powershell': ('PowerShell', 'powershell', ['/usr/lib/node_modules/**/*.ps1', '/usr/lib/python3*/**/*.ps1']),
    'perl': ('Perl', 'perl', ['/usr/share/perl/*/*.pm', '/usr/share/perl/*/*/*.pm', '/usr/share/perl5/**/*.pm', '/usr/bin/*.pl']),
    'ruby': ('Ruby', 'ruby', ['/usr/lib/ruby/**/*.rb', '/usr/share/**/*.rb']),
    'lua': ('Lua', 'lua', ['/usr/share/**/*.lua']),
    'makefile': ('Makefile', 'make', ['/usr/share/dpkg/*.mk', '/usr/share/**/*.mk', '/usr/share/doc/**/Makefile',
                                      HOME + '/.pyenv/**/Makefile']),
    'cmake': ('CMake', 'cmake', ['/usr/share/cmake*/Modules/*.cmake', '/usr/lib/x86_64-linux-gnu/cmake/**/*.cmake']),
    'ini': ('INI', 'ini', ['/usr/share/applications/*.desktop', '/usr/share/**/*.ini', '/usr/lib/google-cloud-sdk/**/*.ini']),
    'yaml': ('YAML', 'yaml', ['/usr/share/**/*.yaml', '/usr/lib/google-cloud-sdk/**/*.yaml', HOME + '/.pyenv/**/*.yml']),
    'toml': ('TOML', 'toml', [HOME + '/.pyenv/versions/*/lib/python3*/test/test_tomllib/data/valid/**/*.toml',
                              '/usr/lib/google-cloud-sdk/**/*.toml']),
    'markdown': ('Markdown', 'markdown', ['/usr/share/doc/**/*.md', HOME + '/.pyenv/**/*.md', '/usr/lib/node_modules/**/*.md']),
    'diff': ('Diff', 'diff', [HOME + '/.pyenv/plugins/python-build/share/python-build/patches/**/*.patch',
                              HOME + '/.pyenv/plugins/python-build/share/python-build/patches/**/*.diff']),
    'properties': ('Properties', 'properties', ['/etc/**/*.properties', '/usr/lib/jvm/**/*.properties',
                                                '/usr/lib/google-cloud-sdk/**/*.properties']),
}

CLASSES = ('comment', 'string', 'number', 'keyword')
OUR_CLASSES = {
    'Comment': 'comment', 'Documentation': 'comment',
    'String': 'string', 'Escape': 'string', 'Regex': 'string',
    'Number': 'number',
    'Keyword': 'keyword', 'Type': 'keyword',
}


# Where Pygments files comments under another class.
PYGMENTS_OVERRIDES = {
    'rust': {T.String.Doc: 'comment'},   # doc comments
    'php': {T.String.Doc: 'comment'},    # /** ... */
    'powershell': {T.String.Doc: 'comment'},  # .PARAMETER and friends in <# ... #>
}
# Where our styles mean a class for one language only: character entities
# of markup are no part of a string.
OUR_OVERRIDES = {'html': {'Escape': 'other'}, 'xml': {'Escape': 'other'}, 'php': {'Escape': 'other'},
                 # Pygments files SQL type names and PowerShell [type] literals under names, not keywords.
                 'sql': {'Type': 'other'}, 'powershell': {'Type': 'other'},
                 # Pygments files section and table headers under keywords.
                 'ini': {'Label': 'keyword'}, 'toml': {'Label': 'keyword'},
                 'markdown': {'Escape': 'other'}}


def pygments_class(ttype, overrides):
    for parent, cls in overrides.items():
        if ttype in parent:
            return cls
    if ttype in T.Comment.Preproc or ttype in T.Comment.PreprocFile:
        return 'other'
    if ttype in T.Comment:
        return 'comment'
    if ttype in T.String:
        return 'string'
    if ttype in T.Number:
        return 'number'
    if ttype in T.Keyword or ttype in T.Operator.Word:
        return 'keyword'
    return 'other'


def files_of(patterns, max_bytes):
    seen, out, total = set(), [], 0
    for pattern in patterns:
        for path in sorted(glob.glob(pattern, recursive=True)):
            if path in seen or not os.path.isfile(path) or os.path.islink(path):
                continue
            seen.add(path)
            size = os.path.getsize(path)
            if size == 0 or size > 400_000:
                continue
            out.append(path)
            total += size
            if total >= max_bytes:
                return out
    return out


def utf16_index(text):
    """Code point index -> UTF-16 offset table (one entry past the end)."""
    table, pos = [], 0
    for ch in text:
        table.append(pos)
        pos += 2 if ord(ch) > 0xFFFF else 1
    table.append(pos)
    return table


def classify(path, lexer_name, pyg_lexer, zn_edit, overrides, our_classes):
    with open(path, 'rb') as f:
        raw = f.read()
    try:
        text = raw.decode('utf-8')
    except UnicodeDecodeError:
        return None
    if raw.startswith(b'\xef\xbb\xbf'):
        text = text[1:]
    units = utf16_index(text)
    n = units[-1]
    ours = ['other'] * n
    dump = subprocess.run([zn_edit, '--dump-tokens', path, '--lexer', lexer_name], capture_output=True, text=True)
    if dump.returncode != 0:
        sys.exit('lexer_agreement: %s' % dump.stderr.strip())
    for line in dump.stdout.splitlines():
        parts = line.split('\t')
        if parts[0] == 'range' or len(parts) < 4:
            continue
        cls = our_classes.get(parts[3])
        if parts[3] == 'Value' and parts[2] == 'String':
            cls = 'string'  # a quoted value (markup attributes)
        if cls:
            for i in range(int(parts[0]), min(int(parts[1]), n)):
                ours[i] = cls
    theirs = ['other'] * n
    for index, ttype, value in pyg_lexer.get_tokens_unprocessed(text):
        cls = pygments_class(ttype, overrides)
        if cls != 'other':
            for i in range(units[index], units[min(index + len(value), len(text))]):
                theirs[i] = cls
    blank = [False] * n
    for i, ch in enumerate(text):
        if ch.isspace():
            blank[units[i]] = True
    return ours, theirs, blank, text, units


def show_disagreements(path, ours, theirs, blank, text, units, limit, out, ignore):
    unit_to_cp = {u: i for i, u in enumerate(units)}
    i, n = 0, len(ours)
    while i < n and limit > 0:
        if not blank[i] and ours[i] != theirs[i] and not ({ours[i], theirs[i]} & ignore):
            j = i
            while j < n and ours[j] == ours[i] and theirs[j] == theirs[i]:
                j += 1
            a, b = unit_to_cp.get(i, 0), unit_to_cp.get(j, len(text))
            line = text.count('\n', 0, a) + 1
            out.append('  %s:%d ours=%s pygments=%s: %r' % (path, line, ours[i], theirs[i], text[a:b][:60]))
            limit -= 1
            i = j
        else:
            i += 1
    return limit


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('-b', '--build', default=os.path.join(os.path.dirname(__file__), '..', 'build'))
    ap.add_argument('--max-bytes', type=int, default=1_500_000)
    ap.add_argument('--show', type=int, default=0)
    ap.add_argument('--ignore', action='append', default=[], choices=CLASSES,
                    help='classes whose disagreements --show leaves out')
    ap.add_argument('languages', nargs='*')
    args = ap.parse_args()
    zn_edit = os.path.join(args.build, 'editor', 'zn_edit')
    if not os.access(zn_edit, os.X_OK):
        sys.exit('lexer_agreement: %s is not built' % zn_edit)
    print('%-11s %6s %9s  %-8s %-8s %-8s %-8s %-8s' % ('language', 'files', 'bytes', 'total', *CLASSES))
    for language in args.languages or LANGUAGES:
        lexer_name, pyg_name, patterns = LANGUAGES[language]
        paths = files_of(patterns, args.max_bytes)
        if not paths:
            print('%-11s no source files found on this machine' % language)
            continue
        pyg = get_lexer_by_name(pyg_name, stripnl=False, stripall=False, ensurenl=False)
        both, either = Counter(), Counter()
        nbytes, shown, left = 0, [], args.show
        for path in paths:
            result = classify(path, lexer_name, pyg, zn_edit, PYGMENTS_OVERRIDES.get(language, {}),
                              {**OUR_CLASSES, **OUR_OVERRIDES.get(language, {})})
            if not result:
                continue
            ours, theirs, blank, text, units = result
            nbytes += os.path.getsize(path)
            for o, t, b in zip(ours, theirs, blank):
                if b:
                    continue
                for cls in {o, t} - {'other'}:
                    either[cls] += 1
                    if o == t:
                        both[cls] += 1
            if left > 0:
                left = show_disagreements(path, ours, theirs, blank, text, units, left, shown, set(args.ignore) | {'skip'})
        cells = []
        for cls in CLASSES:
            cells.append('%6.2f%%' % (100.0 * both[cls] / either[cls]) if either[cls] else '     - ')
        total = 100.0 * sum(both.values()) / max(1, sum(either.values()))
        print('%-11s %6d %9d  %6.2f%%  %s' % (language, len(paths), nbytes, total, ' '.join(cells)))
        for line in shown:
            print(line)


if __name__ == '__main__':
    main()
