# frozen_string_literal: true
# Inventory tracking with a small DSL.
require 'json'
require_relative 'lib/helpers'

=begin
Embedded documentation block.
It may span several lines.
=end

module Inventory
  VERSION = '2.1.0'
  DEFAULT_LIMIT = 0x40

  class Item
    attr_reader :name, :qty, :price

    def initialize(name, qty: 1, price: 0.0)
      @name = name
      @qty = qty
      @price = price
    end

    def total = qty * price

    def to_s
      "#{name} x#{qty} @ #{'%.2f' % price}"
    end

    # code inside an interpolation, with a block and a nested string
    def tags = "#{name}: #{%w[a b].map { |t| "<#{t}>" }.join(", ")} \#{not code}"

    def <=>(other)
      total <=> other.total
    end

    # methods named like keywords: no keywords after a dot
    def kind
      self.class.name.downcase
    end

    def last = (1..qty).end

    private

    attr_writer :qty
  end

  class Store
    include Enumerable

    def initialize
      @items = {}
      @@stores ||= 0
      @@stores += 1
    end

    def add(name, **opts)
      raise ArgumentError, "empty name" if name.nil? || name.empty?
      @items[name] = Item.new(name, **opts)
      self
    end

    def each(&block)
      @items.each_value(&block)
    end

    def report(limit = DEFAULT_LIMIT)
      lines = sort.reverse.first(limit).map(&:to_s)
      unless lines.empty?
        lines.unshift(HEADER)
      end
      lines.join("\n")
    end

    def find_all_matching(pattern)
      select { |item| item.name =~ /#{pattern}/i }
    end

    HEADER = <<~TEXT
      Inventory report (#{Time.now.strftime('%F')})
      -----------------------------------------
    TEXT

    # the terminator is case-sensitive: the body's "end" does not close it
    MIXIN = <<~END
      class << self
      end
    END

    # code after a here-document's opener is code
    class_eval <<-RUBY.strip, __FILE__, __LINE__ + 1
      def size = @items.size
    RUBY

    LINE = /
      ^(\w+)          # name
      #{SEP}(\d+)$    # quantity
    /x

    def self.parse(line)
      return /\A#/ =~ line ? nil : LINE.match(line)
    end
  end
end

store = Inventory::Store.new
store.add('apple', qty: 3, price: 0.5)
     .add('pear', qty: 1_000, price: 1.25e-1)
     .add("fig", price: 2r)

words = %w[alpha beta gamma]
quoted = %q(single 'quoted' text)
regex = %r{^/api/v\d{1,3}/}
sym = :status
hash = { name: 'demo', :legacy => true, 'key' => nil }
ivars = [:@name, :@@stores, :$stderr, :name=, :<<, :-@], {:a=>1}
chars = [?a, ?\n, ?/], x ? 1 : 2
nested = %(a (b) c), %w[x y]
mean = [1, 2].sum { |n| n } / 2
half = 4 / 2

if store.count > 2
  puts store.report(10)
elsif store.count.zero?
  warn 'empty'
else
  puts 'few items'
end

case sym
when :status then puts "ok: #{hash[:name]}"
when :other, :more then puts 'other'
end

i = 0
while i < 3
  i += 1
end
puts i unless i.zero?
[1, 2, 3].each do |n|
  next if n.even?
  puts n
end
begin
  JSON.parse('{bad json}')
rescue JSON::ParserError => e
  $stderr.puts "parse failed: #{e.message}"
ensure
  puts 'done'
end
value = if words.size > 2 then words.last else words.first end
puts value, quoted, regex.source, `echo shell`
puts `echo #{value}`, :"tag_#{i}", %(#{i} items), %q(#{raw})
__END__
data section: not code
