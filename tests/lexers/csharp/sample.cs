// An order service: exercises the corners of the C# lexer.
using System;
using System.Collections.Generic;
using static System.Math;

#nullable enable
#define TRACE
#region Models
namespace Shop.Orders
{
    /// <summary>An order line.</summary>
    /// <param name="Sku">The stock keeping unit.</param>
    public record OrderLine(string Sku, int Quantity, decimal Price);

    [Serializable]
    [Obsolete("Use OrderV2", error: false)]
    public sealed class Order : IComparable<Order>
    {
        private readonly List<OrderLine> _lines = new();
        public Guid Id { get; init; } = Guid.NewGuid();
        public string? Note { get; set; }

        public decimal Total()
        {
            decimal sum = 0m;
            foreach (var line in _lines)
            {
                sum += line.Price * line.Quantity;
            }
            return Round(sum, 2);
        }

        public int CompareTo(Order? other) => other is null ? 1 : Id.CompareTo(other.Id);
    }
#endregion

    public interface IRepository<T> where T : class
    {
        T? Find(Guid id);
    }

    public struct Point
    {
        public double X, Y;
    }

    public enum Status : byte { Open = 1, Paid, Shipped }

    internal static class Literals
    {
        public static void Numbers()
        {
            int dec = 1_000_000;
            uint u = 42u;
            long l = 9_000_000_000L;
            ulong ul = 18446744073709551615UL;
            int hex = 0xFF_EC;
            int bin = 0b1010_0101;
            double d = 3.14;
            double e = 6.02e+23;
            float f = 2.5f;
            decimal m = 19.99m;
            double leading = .25;
        }

        public static void Strings(string name)
        {
            string plain = "plain \"quoted\" text\t\n";
            string verbatim = @"C:\temp\new folder\ ""quoted""";
            string interpolated = $"Hello, {name}! Today is {DateTime.Now:yyyy-MM-dd}.";
            string both = $@"Path: C:\{name}\file.txt";
            string raw = """
                Raw string with "quotes" and \n no escapes.
                """;
            string rawInterpolated = $"""Count: {name.Length}""";
            char c = 'x';
            char tab = '\t';
            char unicode = '\u0041';
            string broken = "not closed
            ;
        }
    }

    public class Controller
    {
        public async Task<int> RunAsync(int retries)
        {
            if (retries < 0)
            {
                throw new ArgumentOutOfRangeException(nameof(retries));
            }
            else if (retries == 0)
            {
                return 0;
            }
            for (int i = 0; i < retries; i++)
            {
                try
                {
                    await Task.Delay(100);
                }
                catch (TaskCanceledException ex) when (ex.CancellationToken.IsCancellationRequested)
                {
                    break;
                }
                finally
                {
                    Console.WriteLine("attempt {0}", i);
                }
            }
            switch (retries)
            {
                case 1:
                    return 1;
                default:
                    return retries switch { > 10 => 10, _ => retries };
            }
        }

        /* A block comment
           across lines. */
        public unsafe void Pointers(int* p)
        {
            lock (this)
            {
                *p = sizeof(int);
            }
        }
    }
}
