<!DOCTYPE html>
<html>
<head><title><?= htmlspecialchars($title) ?></title></head>
<body>
<?php
/**
 * A guest book: exercises the corners of the PHP lexer.
 */
declare(strict_types=1);

namespace App\Guestbook;

use App\Storage\{Database, Cache};

#[Attribute(Attribute::TARGET_CLASS)]
final class Entry
{
    public const MAX_LENGTH = 500;
    private static int $count = 0;

    public function __construct(
        private readonly string $author,
        private string $message = '',
    ) {
        self::$count++;
    }

    public function render(): string
    {
        $safe = htmlspecialchars($this->message, ENT_QUOTES);
        return "<p><b>{$this->author}</b>: $safe</p>\n";
    }
}

interface Renderer
{
    public function render(): string;
}

trait Timestamps
{
    protected ?int $created = null;
}

enum Status: string
{
    case Draft = 'draft';
    case Published = 'published';
}

function numbers(): array
{
    $dec = 1_000_000;
    $hex = 0x1A_2B;
    $oct = 0o755;
    $old = 0755;
    $bin = 0b1010;
    $float = 3.14;
    $exp = 6.02E+23;
    $leading = .5;
    return [$dec, $hex, $oct, $old, $bin, $float, $exp, $leading];
}

function strings(string $name): string
{
    $single = 'it\'s $name';
    $double = "Hello, $name! Tab\there.";
    $complex = "Items: {$items[0]} and ${name}";
    $heredoc = <<<HTML
        <div class="greeting">Hello, $name</div>
        HTML;
    $quoted = <<<"EOT"
        Also a heredoc.
        EOT;
    $nowdoc = <<<'RAW'
        No $interpolation here.
        RAW;
    $shell = `ls -la`;
    $broken = "never closed
    ;
    return $single . $double . $complex . $heredoc . $quoted . $nowdoc;
}

# a hash comment
// a line comment ?> back to HTML for a moment
<b>bold</b>
<?php
$entries = [new Entry('ada', 'hi'), new Entry('alan')];
foreach ($entries as $index => $entry) {
    if ($index % 2 === 0) {
        echo $entry->render();
    } elseif ($entry instanceof Renderer) {
        continue;
    } else {
        break;
    }
}
$result = match (true) {
    count($entries) > 1 => 'many',
    default => 'few',
};
try {
    $fn = fn($x) => $x * 2;
    $value = $fn(21) ?? null;
} catch (\Throwable $e) {
    error_log($e->getMessage());
} finally {
    unset($fn);
}
/* A block comment
   across lines */
while (false) {}
?>
<footer>Done &copy; 2026</footer>
</body>
</html>
