#!/usr/bin/env python3
"""Compares our lexers with Pygments on real source files of this machine.

For each language, every character outside white space is put in one class
by each side: comment, string, number, keyword or other. The agreement of a
class is the share of characters where both sides say that class, among the
characters where either side says it; the total is the same over the four
classes together. Where Pygments is demonstrably wrong or files a concept
under another class, a commented mapping below says so, with an example;
files that it cannot lex, or that are not of the language, are left out and
listed under the language's row.

  tools/lexer_agreement.py [-b BUILD_DIR] [--max-bytes N] [--show N] [--top N] [--ignore CLASS] [LANGUAGE...]

--show N prints N stretches of disagreement per language, to see what to fix;
--ignore CLASS leaves that class out of them. --top N prints the N most
frequent disagreeing (ours, pygments, text) stretches with their characters.
A dev tool, not part of the test suite.
"""
import argparse, fnmatch, glob, os, re, subprocess, sys, zipfile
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
    'java': ('Java', 'java', ['/usr/share/doc/source-highlight/*.java', '/usr/lib/node_modules/**/*.java',
                              '/usr/lib/jvm/*/lib/src.zip!java.base/java/util/*.java',
                              '/usr/lib/jvm/*/lib/src.zip!java.base/java/*/*.java']),
    'javascript': ('JavaScript', 'javascript', ['/usr/lib/node_modules/npm/lib/**/*.js', '/usr/share/javascript/**/*.js',
                                               '/usr/lib/node_modules/npm/node_modules/**/*.js']),
    'typescript': ('TypeScript', 'typescript', ['/usr/lib/node_modules/**/*.ts', '/usr/lib/node_modules/**/*.mts',
                                               '/usr/lib/node_modules/**/*.cts', '/usr/share/nodejs/**/*.ts']),
    'json': ('JSON', 'json', ['/usr/share/**/*.json', '/usr/lib/node_modules/npm/**/*.json']),
    'python': ('Python', 'python', ['/usr/lib/python3/dist-packages/**/*.py', '/usr/lib/python3.*/*.py']),
    'pascal': ('Pascal', 'delphi', ['/usr/share/doc/fp-*/**/*.pas', '/usr/share/doc/fp-*/**/*.pp', '/usr/share/fpcsrc/**/*.pas',
                                    '/usr/share/fpcsrc/**/*.pp']),
    'go': ('Go', 'go', ['/usr/share/doc/**/*.go', '/usr/lib/go*/src/**/*.go', HOME + '/go/pkg/mod/**/*.go',
                        '/usr/share/go-*/src/**/*.go']),
    'rust': ('Rust', 'rust', [HOME + '/.rustup/toolchains/*/lib/rustlib/src/rust/library/**/*.rs', HOME + '/.cargo/registry/src/**/*.rs',
                              HOME + '/.rustup/**/*.rs', '/usr/src/rustc-*/library/**/*.rs']),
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
                              '/usr/lib/google-cloud-sdk/**/*.toml', HOME + '/.rustup/**/*.toml']),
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


# Where Pygments files a concept under another class than ours, by token type.
PYGMENTS_OVERRIDES = {
    'rust': {T.String.Doc: 'comment'},   # doc comments
    'php': {T.String.Doc: 'comment'},    # /** ... */
    'powershell': {T.String.Doc: 'comment'},  # .PARAMETER and friends in <# ... #>
    # Pygments files the text after __END__ or __DATA__ under preprocessor; it is
    # data and documentation, no code, which we show as comment and documentation.
    'perl': {T.Comment.Preproc: 'comment'},
    # Pygments files every unquoted command argument under strings
    # («list(APPEND L x)»); only quoted arguments are string literals.
    'cmake': {T.String.Double: 'string', T.String: 'other'},
    # Pygments files TOML dates and times under a date class of their own; we
    # show them with the numbers («1979-05-27T07:32:00Z», «07:32:00»).
    'toml': {T.Literal.Date: 'number'},
}


def _punctuation_keyword(ttype, value, text, index):
    """Pygments files the delimiters of $(...), $((...)) and ${...} under keywords
    or string interpolation («$(date)», «${name}»); they are punctuation.
    It also calls the digits of a pattern's bracket expression numbers
    («"$name".[0-9][0-9]», «*[1-9]*)» in a case): they stand for one
    character of a file name or word, no number."""
    if (ttype in T.Keyword or ttype in T.String.Interpol) and not any(c.isalnum() for c in value):
        return 'other'
    if ttype in T.Number:
        line_start = text.rfind('\n', 0, index) + 1
        line_end = text.find('\n', index)
        before = text[line_start:index]
        after = text[index:line_end if line_end >= 0 else len(text)]
        if re.search(r'\[[^\s\[\]]*$', before) and re.match(r'[^\s\[\]]*\]', after):
            return 'other'
    return None


def _user_type_name(ttype, value, text, index):
    """User type names are left out on both sides: Pygments marks any name after a
    parameter's ":" a type («output: TOutput»), but not the same name as a return
    type («): APIBuilder<T>»), after «extends» or when it is a built-in object
    («Promise»). Primitive types («string», «boolean») stay keywords."""
    if ttype in T.Keyword.Type and value[:1].isupper():
        return 'other'
    return None


def _important(ttype, value, text, index):
    """«!important» annotates a declaration («margin: 0 !important»); Pygments
    files it under preprocessor."""
    return 'keyword' if value == '!important' else None


def _recipe_continuation(ttype, value, text, index):
    """Pygments reads the lines that continue a recipe after a backslash as
    preprocessor text («\t  echo "a"; \\»); they are shell commands like
    the recipe's first line, so they are not compared. It calls the digit
    of a call parameter a number («$(1)», «$(2)»): it names a variable."""
    if ttype in T.Comment.Preproc and value.startswith('\t'):
        return 'skip'
    if ttype in T.Number and text[index - 2:index] in ('$(', '${') and text[index + len(value):][:1] in (')', '}'):
        return 'other'
    return _punctuation_keyword(ttype, value, text, index)


def _recipe_prefixes(text):
    """Make strips the prefixes «@», «-» and «+» of a recipe line before the
    shell sees it; Pygments' shell lexer takes «@for» for one plain word, so
    they reach it as spaces (same offsets, blank on neither side's account)."""
    def blank_prefix(m):
        continued = m.start() >= 2 and text[m.start() - 2] == '\\'
        return m.group(0) if continued else m.group(1) + ' ' * len(m.group(2))
    return re.sub(r'(?m)^(\t[ \t]*)([@+\-]+)(?=\w)', blank_prefix, text)


def _directive_comment(ttype, value, text, index):
    """Pygments files compiler directives «{$mode objfpc}» under comments; they
    are preprocessor lines, which count as neither side's comment."""
    if ttype in T.Comment and (value.startswith('{$') or value.startswith('(*$')):
        return 'other'
    return None


def _perl_data_marker(ttype, value, text, index):
    """«__END__» itself ends the code like a preprocessor line; the data after
    it is what counts as comment."""
    if ttype in T.Comment.Preproc and value == '__END__':
        return 'other'
    return None


def _command_name_keyword(ttype, value, text, index):
    """Pygments' PowerShell lexer finds keywords inside command names: in
    «ForEach-Object» it shows «ForEach» as the keyword and «-Object» apart;
    the whole name is one command."""
    end = index + len(value)
    if ttype in T.Keyword and text[end:end + 1] == '-' and text[end + 1:end + 2].isalpha():
        return 'other'
    return None


_RUST_RESERVED = set('as async await break const continue crate dyn else enum extern false fn for if impl in let loop '
                     'match mod move mut pub ref return self Self static struct super trait true type unsafe use '
                     'where while'.split())


def _rust_reserved_word(ttype, value, text, index):
    """Pygments reads a type after «:» or «&» in a mode of its own, where
    «mut» and «impl» become class names and «&» a keyword («b: &mut
    Bencher», «iter: impl Iterator»), and it files self and Self under
    names everywhere: these are reserved words of Rust, and «&» is an
    operator."""
    if ttype in T.Keyword.Pseudo and value == '&':
        return 'other'
    if ttype in T.Name and value in _RUST_RESERVED and text[index - 1:index] != "'":  # not «'static»
        return 'keyword'
    return None


_GO_TYPES = set('uint uint8 uint16 uint32 uint64 uintptr int int8 int16 int32 int64 float32 float64 complex64 '
                 'complex128 byte rune string bool error any comparable'.split())


def _go_conversion_type(ttype, value, text, index):
    """Pygments files a predeclared type under keywords, except before a
    parenthesis («byte(c)», «[]uint32(nil)»), where it shows it as a builtin
    function: it is the same type."""
    if ttype in T.Name.Builtin and value in _GO_TYPES:
        return 'keyword'
    return None


def _ini_midline_semicolon(ttype, value, text, index):
    """Pygments starts a comment at any ";", also inside a value; in
    «MimeType=image/bmp;image/png;» the ";" separates list items (desktop
    entries), so that stretch is the value's."""
    if ttype in T.Comment and value.startswith(';'):
        line_start = text.rfind('\n', 0, index) + 1
        before = text[line_start:index]
        if before.strip() and not before[-1].isspace():
            return 'string'
    return None


def _markdown_code_block(ttype, value, text, index):
    """A fenced block whose language Pygments does not know («```mjs»,
    «```console») is one string to it, while we highlight the code inside
    (or show a block without language as one string): such blocks are not
    compared."""
    if ttype is T.String:
        return 'skip'
    return None


def _markdown_html_comments(text, units, theirs):
    """Pygments' Markdown knows no raw HTML: an HTML comment («<!-- YAML
    added: v1 -->», all over the Node.js docs) is plain text to it. Where it
    read such a comment as Markdown text (lists, inline code, but no code
    block), it counts as comment."""
    for m in re.finditer(r'<!--[\s\S]*?-->', text):
        a, b = units[m.start()], units[m.end()]
        if 'skip' not in theirs[a:b]:
            theirs[a:b] = ['comment'] * (b - a)


def _markdown_plain_blocks(text, units, theirs):
    """A fenced block that Pygments shows as plain text («```text», output
    of «```console») is a code block to us, shown as one string: its inside
    is not compared."""
    for m in re.finditer(r'^[ \t]*(`{3,}|~{3,})[^\n]*\n([\s\S]*?)^[ \t]*\1[ \t]*$', text, re.M):
        a, b = units[m.start(2)], units[m.end(2)]
        if all(c == 'other' for c in theirs[a:b]):
            theirs[a:b] = ['skip'] * (b - a)


def _markdown_code_in_links_and_quotes(text, units, theirs):
    """Pygments' Markdown finds no inline code inside a link's text
    («[tag it `glib`](https://…)», «[`Worker`]: worker.md», «[x][`Worker`]»)
    nor in a block quote («> Example: `python3 x.py`»); it is code there as
    anywhere."""
    code = r'``[^`\n]+``|`[^`\n]+`'
    places = [m.span(1) for m in re.finditer(r'(?m)^[ \t]*((?:>[ \t]?)+.*)$', text)]
    label = r'((?:[^\[\]\n]|\[[^\[\]\n]*\])*)'
    # a link's text, and the label of a reference link («[text][`label`]»)
    places += [m.span(1) for m in re.finditer(r'!?\[%s\](?=[(\[:])' % label, text)]
    places += [m.span(1) for m in re.finditer(r'(?<=\])\[%s\]' % label, text)]
    for start, end in places:
        for m in re.finditer(code, text[start:end]):
            a, b = units[start + m.start()], units[start + m.end()]
            if all(c == 'other' for c in theirs[a:b]):
                theirs[a:b] = ['string'] * (b - a)


def _markdown_post(text, units, theirs):
    _markdown_html_comments(text, units, theirs)
    _markdown_plain_blocks(text, units, theirs)
    _markdown_code_in_links_and_quotes(text, units, theirs)


def _cmake_lost_step(ttype, value):
    """Pygments ends a quoted argument at an escaped quote («" -L\\"${dir}\\""»)
    and reads the rest of the file out of step; it shows when a command
    with its parenthesis («endforeach(») becomes an argument string."""
    return ttype is T.String and re.search(r'[A-Za-z_]\w*\(', value) is not None


# Signs in Pygments' tokens that it lost its way in a file, which is then left
# out like a file it cannot lex.
def _css_lost_step(ttype, value):
    """After an unquoted «@import url(https://…)» Pygments' CSS lexer stays in
    selectors and reads the declarations that follow as selectors: it shows
    when a custom property («--maincolor:#fff») becomes a tag name. The bare
    «--» of a «<!--» around a style sheet is read as a tag too, but harmlessly."""
    return ttype in T.Name.Tag and value.startswith('--') and len(value) > 2


def _perl_lost_step(ttype, value):
    """Pygments' Perl lexer reads a prototype («sub ord (_);») as an error and
    then takes the rest of the file for one punctuation token."""
    return ttype in T.Punctuation and '\n' in value


def _ruby_lost_step(ttype, value):
    """Pygments reads «/=» before a pattern as an operator («find{|x| /=/n.match(x) }»)
    and the rest of the line as a pattern that runs over the lines of code
    after it: it shows when a pattern holds a line that starts with a keyword."""
    return ttype in T.String.Regex and re.search(r'\n[ \t]*(if|else|elsif|end|def|return|unless)\b', value) is not None


LOST_STEP = {'cmake': _cmake_lost_step, 'css': _css_lost_step, 'html': _css_lost_step, 'perl': _perl_lost_step,
             'ruby': _ruby_lost_step}


def _dotted_numbers(text, units, theirs):
    """Pygments' shell lexer reads a version in a value («VERSION= 3.10») as
    the number 3 and the text «.10»; the dotted number is one number."""
    for m in re.finditer(r'(?<![^\s=(,])\d+(\.\d+)+(?![^\s),;])', text):
        a, b = units[m.start()], units[m.end()]
        if theirs[a] == 'number':
            theirs[a:b] = ['number'] * (b - a)


def _make_references_in_strings(text, units, theirs):
    """Make expands its references before the shell sees a line, also inside
    shell quotes («CC='$(CC)'»); Pygments' shell lexer shows them as quoted
    text, like a variable inside double quotes, which it does not count as
    string: neither do we."""
    for m in re.finditer(r'\$\([^()\s]*\)|\$\{[^{}\s]*\}', text):
        a, b = units[m.start()], units[m.end()]
        if all(c == 'string' for c in theirs[a:b]):
            theirs[a:b] = ['other'] * (b - a)


def _line_continuations(text, units, theirs):
    """A backslash ending a line continues it; Pygments calls it an escape in
    a variable's value and plain text on a rule's line, we show it as an
    escape: such backslashes are not compared."""
    for m in re.finditer(r'\\(?=\r?\n)', text):
        theirs[units[m.start()]] = 'skip'


def _makefile_post(text, units, theirs):
    _dotted_numbers(text, units, theirs)
    _make_references_in_strings(text, units, theirs)
    _line_continuations(text, units, theirs)


# A here-document's opening («<<"EOM"») and its body up to the closing line.
_PERL_HEREDOC = re.compile(r'<<(~)?(["\']?)([A-Za-z_]\w*)\2[^\n]*\n(.*?\n)??(?(1)[ \t]*)\3$', re.S | re.M)


def _perl_heredoc_bodies(text):
    """Pygments knows a here-document only when its line ends right after the
    opening («warn <<EOM;»), not in «croak(<<EOM);» or «<<~EOM»; it then reads
    the body as code, where an apostrophe («Can't») opens a string that runs
    on. The bodies reach it as spaces and count as string (_perl_post)."""
    def blank(m):
        a = m.start(4) if m.group(4) else m.end(0) - len(m.group(3))
        return m.group(0)[:a - m.start()] + re.sub(r'[^\n]', ' ', text[a:m.end()])
    return _PERL_HEREDOC.sub(blank, text)


def _perl_here_documents(text, units, theirs):
    for m in _PERL_HEREDOC.finditer(text):
        if theirs[units[m.start()]] == 'comment':
            continue
        opening = m.end(2) + len(m.group(3)) + len(m.group(2))
        body = m.start(4) if m.group(4) else m.end(0) - len(m.group(3))
        for a, b in ((m.start(), opening), (body, m.end())):
            theirs[units[a]:units[b]] = ['string'] * (units[b] - units[a])


def _perl_unknown_delimiters(text, units, theirs):
    """Pygments knows no «#», «|», «:» or «,» delimiter after s (nor «#» or
    «|» after m) and no tr or y operator at all: «s#::#/#g» is the word s and
    a comment to it, «m|^/|s» plain text, «tr/a-z/A-Z/» a builtin and a
    pattern. Where the operator's letters are plain text to it, the operator
    is a pattern."""
    one = r'(?:\\.|(?!\2)[^\\])*\2'
    operator = re.compile(r'(?<![\w$@%%&>\-])(s|tr|y)([#|/!:,])%s%s[a-z]*|(?<![\w$@%%&>\-])(m)([#|])%s[a-z]*'
                          % (one, one, one.replace('2', '4')), re.S)
    for m in operator.finditer(text):
        a, b = units[m.start()], units[m.end()]
        if theirs[a] == 'other' and (m.group(1) != 's' or m.group(2) in '#|:,'):
            theirs[a:b] = ['string'] * (b - a)


def _go_numbers(text, units, theirs):
    """Pygments' Go lexer knows no binary or 0o literals and no digit
    separators (Go 1.13): «0b0011» is the number 0 and a name to it."""
    for m in re.finditer(r'\b(0[bB][01_]+|0[oO][0-7_]+|0[xX][0-9a-fA-F_]+|\d[\d_]*\d)\b', text):
        a, b = units[m.start()], units[m.end()]
        if theirs[a] == 'number':
            theirs[a:b] = ['number'] * (b - a)


def _signed_numbers(text, units, theirs):
    """Pygments' C lexer takes a minus sign into the number that follows it
    («-1»); it is the unary operator to us. The sign is not compared."""
    for m in re.finditer(r'-(?=\.?\d)', text):
        if theirs[units[m.start()]] == 'number':
            theirs[units[m.start()]] = 'skip'


def _perl_post(text, units, theirs):
    _perl_here_documents(text, units, theirs)
    _perl_unknown_delimiters(text, units, theirs)


def _ruby_classes_by_text(ttype, value, text, index):
    """«self», «defined?», «__FILE__», «__LINE__» and «__ENCODING__» are
    reserved words of Ruby; Pygments files them under names («self.class»,
    «def self.load»), and it never finds its keyword «defined?» as it wants a
    word character after the «?» («defined?(x)» gives the name «defined?»).
    It calls the methods «new» and «initialize» keywords («builder = new»);
    they are ordinary method names.
    It files the label of a hash or keyword argument («verbose: nil»,
    «{name: 1}») under strings, as a symbol without its colon; the label
    names a key or parameter, which we show as a label, no string.
    The «<<~» of a here-document («<<~EOS») is an operator to it; it opens
    the literal like the «%w» of a percent literal, so it is string."""
    end = index + len(value)
    if ttype in T.Name and value in ('self', 'defined?', '__FILE__', '__LINE__', '__ENCODING__'):
        return 'keyword'
    if ttype in T.Keyword.Pseudo and value in ('new', 'initialize'):
        return 'other'
    if ttype in T.String.Symbol and not value.startswith(':') and text[end:end + 1] == ':':
        return 'other'
    if (ttype in T.Operator and value in ('<<', '<<-', '<<~') and not re.match(r'\w', text[index - 1:index])
            and re.match(r'(["\'`]?)[A-Za-z_]\w*\1', text[end:])):
        return 'string'
    return None


def _ruby_post(text, units, theirs):
    """Pygments knows no float and no «0o» literal of Ruby: «0.0» is two numbers
    around a dot to it, «1.0e-8» ends in the name «e», «0o755» is 0 and the
    name «o755». Nor does it know the symbol lists «%i[a b]» and «%I[a b]»:
    the «%» is an operator, the rest code."""
    for m in re.finditer(r'(?<![\w.])(\d[\d_]*\.\d[\d_]*([eE][+-]?\d+)?|\d[\d_]*[eE][+-]?\d+|0[oO][0-7_]+)', text):
        a, b = units[m.start()], units[m.end()]
        if theirs[a] == 'number':
            theirs[a:b] = ['number'] * (b - a)
    for m in re.finditer(r'(?<!\w)%[iI](\[[^\]]*\]|\([^)]*\)|\{[^}]*\}|<[^>]*>)', text):
        a, b = units[m.start()], units[m.end()]
        if theirs[a] == 'other':
            theirs[a:b] = ['string'] * (b - a)


def _lua_long_brackets(text):
    """Pygments takes a long bracket right after punctuation for more
    punctuation: in «gsub([[(\\*)"]], …)» the «([[» is one punctuation token
    to it and the «"» inside opens a string that runs on. The punctuation
    reaches it as a space (same offsets, neither side's string)."""
    return re.sub(r'[(){},;](?=\[=*\[)', ' ', text)


# What Pygments is given instead of the file's text, per language (same length).
PYGMENTS_INPUT = {'makefile': _recipe_prefixes, 'perl': _perl_heredoc_bodies, 'lua': _lua_long_brackets}


# Passes over Pygments' classes of a whole file, per language.
PYGMENTS_POST = {'markdown': _markdown_post, 'makefile': _makefile_post, 'perl': _perl_post, 'go': _go_numbers,
                 'c': _signed_numbers, 'cpp': _signed_numbers, 'ruby': _ruby_post}


# Where Pygments classes depend on the token's text, per language.
PYGMENTS_TEXT_OVERRIDES = {
    'bash': _punctuation_keyword,
    'makefile': _recipe_continuation,
    'go': _go_conversion_type,
    'pascal': _directive_comment,
    'perl': _perl_data_marker,
    'powershell': _command_name_keyword,
    'rust': _rust_reserved_word,
    'typescript': _user_type_name,
    'css': _important,
    'html': _important,
    'ini': _ini_midline_semicolon,
    'markdown': _markdown_code_block,
    'ruby': _ruby_classes_by_text,
}
# Where our styles mean a class for one language only: character entities
# of markup are no part of a string.
OUR_OVERRIDES = {'html': {'Escape': 'other'}, 'xml': {'Escape': 'other'}, 'php': {'Escape': 'other'},
                 # Pygments files SQL type names and PowerShell [type] literals under names, not keywords.
                 'sql': {'Type': 'other'},
                 # Pygments has no number class for PowerShell («$a = 10» gives a
                 # name 10), so numbers are not compared.
                 'powershell': {'Type': 'other', 'Number': 'other'},
                 # Pygments files section and table headers under keywords.
                 'ini': {'Label': 'keyword'}, 'toml': {'Label': 'keyword'},
                 'markdown': {'Escape': 'other'},
                 'typescript': {'Type': 'other'},  # see _user_type_name
                 # Pygments has no keyword class for CMake: «if» and «my_func» are
                 # both builtins to it, so keywords are not compared.
                 'cmake': {'Keyword': 'other'},
                 # Our Ruby lexer shows constants («Bundler», «File», «ArgumentError»)
                 # in the type style; they are names, no keywords, as to Pygments.
                 'ruby': {'Type': 'other'}}
# An attribute value is a string whether quoted or not («<a name=top>»).
VALUE_IS_STRING = {'html'}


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


def shell_script(path):
    """Whether a file of the bash patterns is a shell script: a .sh file, or one
    whose first line runs a shell (/usr/bin/z* holds Perl scripts too)."""
    if path.endswith('.sh'):
        return True
    with open(path, 'rb') as f:
        first = f.readline(200)
    return first.startswith(b'#!') and any(sh in first for sh in (b'/sh', b'bash', b'dash', b'ksh'))


# Files of a language's patterns that are not of the language.
ACCEPT = {'bash': shell_script}


CACHE = os.path.join(HOME, '.cache', 'zn_lexer_agreement')


def paths_of(pattern):
    """The files of a pattern; «ARCHIVE.zip!MEMBERS» names the members of a
    source archive (a JDK's src.zip), unpacked once into a cache folder."""
    if '.zip!' not in pattern:
        return sorted(glob.glob(pattern, recursive=True))
    archive_pattern, members = pattern.split('!', 1)
    paths = []
    for archive in sorted(glob.glob(archive_pattern)):
        folder = os.path.join(CACHE, os.path.realpath(archive).strip('/').replace('/', '_'))
        with zipfile.ZipFile(archive) as z:
            for name in sorted(z.namelist()):
                if fnmatch.fnmatch(name, members) and not name.endswith('/'):
                    target = os.path.join(folder, name)
                    if not os.path.exists(target):
                        z.extract(name, folder)
                    paths.append(target)
    return paths


def files_of(patterns, max_bytes, accept=None, rejected=None):
    seen, out, total = set(), [], 0
    for pattern in patterns:
        for path in paths_of(pattern):
            if path in seen or not os.path.isfile(path) or os.path.islink(path):
                continue
            seen.add(path)
            size = os.path.getsize(path)
            if size == 0 or size > 400_000:
                continue
            if accept and not accept(path):
                if rejected is not None:
                    rejected.append(path)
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


def classify(path, lexer_name, pyg_lexer, zn_edit, overrides, text_override, our_classes, value_is_string,
             language_post=None, lost_step=None, pygments_input=None):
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
        if parts[3] == 'Value' and (parts[2] == 'String' or value_is_string):
            cls = 'string'  # a quoted value (markup attributes)
        if cls:
            for i in range(int(parts[0]), min(int(parts[1]), n)):
                ours[i] = cls
    theirs = ['other'] * n
    # Pygments' line patterns end at LF only; a CR goes to it as a space, which
    # keeps every offset and is blank on both sides.
    given = (pygments_input or (lambda t: t))(text.replace('\r', ' '))
    tokens = list(pyg_lexer.get_tokens_unprocessed(given))
    # Some Pygments lexers report wrong offsets after a sub-lexed block
    # (Markdown code fences); when the tokens spell the text, their running
    # length is the offset.
    running = ''.join(value for _, _, value in tokens) == given
    # A file that Pygments cannot lex (more than 1% of its characters are
    # errors to it, like the key bindings of GTK's CSS) says nothing.
    errors = sum(len(value.strip()) for _, ttype, value in tokens if ttype in T.Error)
    if errors * 100 > len(text.strip()) or (lost_step and any(lost_step(t, v) for _, t, v in tokens)):
        return 'unlexable'
    offset = 0
    for index, ttype, value in tokens:
        if running:
            index, offset = offset, offset + len(value)
        cls = (text_override and text_override(ttype, value, text, index)) or pygments_class(ttype, overrides)
        if cls != 'other':
            for i in range(units[index], units[min(index + len(value), len(text))]):
                theirs[i] = cls
    if language_post:
        language_post(text, units, theirs)
    blank = [False] * n
    for i, ch in enumerate(text):
        if ch.isspace():
            blank[units[i]] = True
    # Characters that one side cannot judge count as blank.
    for i in range(n):
        if theirs[i] == 'skip':
            blank[i] = True
    return ours, theirs, blank, text, units


def disagreements(ours, theirs, blank, text, units, ignore):
    """(line, ours, theirs, text, non-blank characters) per stretch where the classes differ."""
    unit_to_cp = {u: i for i, u in enumerate(units)}
    i, n = 0, len(ours)
    while i < n:
        if not blank[i] and ours[i] != theirs[i] and not ({ours[i], theirs[i]} & ignore):
            j = i
            while j < n and ours[j] == ours[i] and theirs[j] == theirs[i]:
                j += 1
            a, b = unit_to_cp.get(i, 0), unit_to_cp.get(j, len(text))
            yield text.count('\n', 0, a) + 1, ours[i], theirs[i], text[a:b], sum(1 for k in range(i, j) if not blank[k])
            i = j
        else:
            i += 1


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('-b', '--build', default=os.path.join(os.path.dirname(__file__), '..', 'build'))
    ap.add_argument('--max-bytes', type=int, default=1_500_000)
    ap.add_argument('--show', type=int, default=0)
    ap.add_argument('--top', type=int, default=0)
    ap.add_argument('--ignore', action='append', default=[], choices=CLASSES,
                    help='classes whose disagreements --show leaves out')
    ap.add_argument('languages', nargs='*')
    args = ap.parse_args()
    zn_edit = os.path.join(args.build, 'editor', 'zn_edit')
    if not os.access(zn_edit, os.X_OK):
        sys.exit('lexer_agreement: %s is not built' % zn_edit)
    # files and bytes: the files compared; chars: their characters outside white
    # space; each class: the agreement over the characters either side puts there.
    print('%-11s %6s %9s %9s  %-8s %-8s %-8s %-8s %-8s' % ('language', 'files', 'bytes', 'chars', 'total', *CLASSES))
    for language in args.languages or LANGUAGES:
        lexer_name, pyg_name, patterns = LANGUAGES[language]
        rejected, unlexable = [], []
        paths = files_of(patterns, args.max_bytes, ACCEPT.get(language), rejected)
        if not paths:
            print('%-11s no source files found on this machine' % language)
            continue
        pyg = get_lexer_by_name(pyg_name, stripnl=False, stripall=False, ensurenl=False)
        both, either = Counter(), Counter()
        nbytes, nfiles, nchars, shown, left, top = 0, 0, 0, [], args.show, Counter()
        for path in paths:
            result = classify(path, lexer_name, pyg, zn_edit, PYGMENTS_OVERRIDES.get(language, {}),
                              PYGMENTS_TEXT_OVERRIDES.get(language), {**OUR_CLASSES, **OUR_OVERRIDES.get(language, {})},
                              language in VALUE_IS_STRING, PYGMENTS_POST.get(language), LOST_STEP.get(language),
                              PYGMENTS_INPUT.get(language))
            if result == 'unlexable':
                unlexable.append(path)
                continue
            if not result:
                continue
            ours, theirs, blank, text, units = result
            nbytes += os.path.getsize(path)
            nfiles += 1
            nchars += blank.count(False)
            for o, t, b in zip(ours, theirs, blank):
                if b:
                    continue
                for cls in {o, t} - {'other'}:
                    either[cls] += 1
                    if o == t:
                        both[cls] += 1
            if left > 0 or args.top:
                for line, o, t, stretch, chars in disagreements(ours, theirs, blank, text, units, set(args.ignore)):
                    if left > 0:
                        shown.append('  %s:%d ours=%s pygments=%s: %r' % (path, line, o, t, stretch[:60]))
                        left -= 1
                    top[(o, t, stretch.strip()[:40])] += chars
        cells = []
        for cls in CLASSES:
            cells.append('%6.2f%%' % (100.0 * both[cls] / either[cls]) if either[cls] else '     - ')
        total = '%6.2f%%' % (100.0 * sum(both.values()) / sum(either.values())) if sum(either.values()) else '     - '
        print('%-11s %6d %9d %9d  %s  %s' % (language, nfiles, nbytes, nchars, total, ' '.join(cells)))
        if rejected:
            print('  %d files left out as not %s: %s' % (len(rejected), language, ' '.join(rejected)))
        if unlexable:
            print('  %d files left out as Pygments cannot lex them or loses its way: %s'
                  % (len(unlexable), ' '.join(unlexable)))
        for line in shown:
            print(line)
        for (o, t, stretch), chars in top.most_common(args.top):
            print('  %7d  ours=%s pygments=%s: %r' % (chars, o, t, stretch))


if __name__ == '__main__':
    main()
