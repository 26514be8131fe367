#!/usr/bin/perl
# Log summariser: counts requests per status and host.
use strict;
use warnings;
use Getopt::Long qw(GetOptions);
use POSIX ();

=pod

=head1 NAME

logsum - summarise access logs

=head1 SYNOPSIS

  logsum [--top N] FILE...

=cut

package Log::Summary;

our $VERSION = '0.12';
my %status_names = (200 => 'OK', 404 => "Not found", 500 => q{Server error});
my @fields = qw(host ident user time request status bytes);
my $pattern = qr/^(\S+) \s+ (\S+) \s+ (\S+) \s+ \[([^\]]+)\]/x;

sub new {
    my ($class, %args) = @_;
    my $self = { top => $args{top} // 10, counts => {}, hosts => {} };
    return bless $self, $class;
}

sub add_line {
    my ($self, $line) = @_;
    chomp $line;
    return if $line =~ m{^\s*(\#|$)};
    my @parts = split /\s+/, $line;
    my ($host, $status) = @parts[0, 8];
    $self->{counts}{$status}++;
    $self->{hosts}->{$host} += 1;
    (my $clean = $host) =~ s/\.example\.org$//i;
    $clean =~ tr/a-z/A-Z/;
    $clean =~ s<[^\w.\-<>]+><_>g;            # brackets as delimiters, escaped and nested
    $clean =~ s(\((\d+)\))[#$1]x;
    $clean =~ s#/+#/#g unless $clean =~ m|^/|;
    $self->{last} = $clean;
    return 1;
}

sub report {
    my $self = shift;
    my @sorted = sort { $self->{hosts}{$b} <=> $self->{hosts}{$a} || $a cmp $b } keys %{ $self->{hosts} };
    splice @sorted, $self->{top} if @sorted > $self->{top};
    my $out = '';
    foreach my $host (@sorted) {
        $out .= sprintf "%-30s %6d\n", $host, $self->{hosts}{$host};
    }
    while (my ($code, $n) = each %{ $self->{counts} }) {
        my $name = $status_names{$code} || 'other';
        $out .= "status $code ($name): $n\n";
    }
    return $out;
}

package main;

my $top = 5;
GetOptions('top=i' => \$top) or die "usage: $0 [--top N] FILE...\n";
my $summary = Log::Summary->new(top => $top);

for my $file (@ARGV) {
    open(my $fh, '<', $file) or die "cannot open $file: $!";
    while (my $line = <$fh>) {
        $summary->add_line($line);
    }
    close $fh;
}

print $summary->report;
print <<"END_REPORT";
Processed @{[ scalar @ARGV ]} files at ${\ POSIX::strftime('%H:%M', localtime) }
Numbers: 42, 3.14, 1_000_000, 0x1F, 0b1010, 6.02e23, .5
END_REPORT

print <<~'EOT';
    Indented here-document; $nothing is interpolated.
    EOT

my $ratio = $#fields > 3 ? 10 / 2 / 5 : 0;
my $x = $ratio * 2 if defined $ratio and not $ratio eq '';
printf("%s\n", join ', ', map { ucfirst lc } grep { /e/ } @fields);
my @copy = @fields; my $n = @copy;
my $path = $ENV{HOME} . '/.logsum';
warn "no config at $path\n" unless -e $path;
exit 0;

__END__
Everything after __END__ is data, not code: print "nothing";
