/*
 * An inventory service: exercises the corners of the Java lexer.
 */
package com.example.shop;

import java.util.ArrayList;
import java.util.List;
import java.util.function.Function;

/**
 * An item in stock.
 *
 * @param name  the item's name
 * @param count how many are left
 */
public record Item(String name, int count) {}

@FunctionalInterface
interface Pricing {
    double price(Item item);
}

sealed interface Shape permits Circle, Square {}

final class Circle implements Shape {
    double radius = 1.0;
}

non-sealed class Square implements Shape {}

enum Level { LOW, MEDIUM, HIGH }

@SuppressWarnings("unchecked")
public abstract class Inventory<T extends Item> implements Iterable<T> {
    private static final long SERIAL = 1L;
    protected final List<T> items = new ArrayList<>();

    public Inventory() {
        super();
    }

    @Override
    public String toString() {
        return "Inventory of " + items.size() + " items";
    }

    public synchronized void add(T item) throws IllegalArgumentException {
        if (item == null) {
            throw new IllegalArgumentException("item must not be null");
        } else if (item.count() < 0) {
            return;
        }
        items.add(item);
    }

    public abstract double total(Pricing pricing);

    static void numbers() {
        int dec = 1_000_000;
        long big = 9_223_372_036_854_775_807L;
        int hex = 0xCAFE_BABE;
        int oct = 0777;
        int bin = 0b1010_1010;
        float f = 3.5f;
        double d = 2.5e-3;
        double e = 1e10d;
        double leading = .75;
        char c = 'c';
        char esc = '\n';
        char uni = '\u00e9';
    }

    static String strings() {
        String plain = "plain text";
        String escapes = "tab\t quote\" backslash\\ octal\101";
        String block = """
            A text block with "quotes"
            and a \
            continued line.
            """;
        String broken = "never closed
        ;
        return plain + escapes + block;
    }

    public static void main(String[] args) {
        for (int i = 0; i < args.length; i++) {
            System.out.println(args[i]);
        }
        for (String arg : args) {
            switch (arg) {
                case "-v" -> System.out.println("verbose");
                default -> {
                    var length = arg.length();
                    System.out.printf("%s has %d chars%n", arg, length);
                }
            }
        }
        int n = 10;
        while (n > 0) {
            n >>>= 1;
        }
        do {
            n++;
        } while (n < 3);
        try {
            Object o = args;
            if (o instanceof String[] strings && strings.length > 0) {
                System.out.println(strings[0]);
            }
        } catch (RuntimeException ex) {
            ex.printStackTrace();
        } finally {
            Function<Integer, Integer> twice = x -> x * 2;
            assert twice.apply(2) == 4 : "math works";
        }
    }
}
