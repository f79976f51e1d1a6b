# Insertion sort of pseudo-random numbers.
import sys


def main():
    n = int(sys.argv[1])
    seed = 12345
    items = [0] * (n + 1)
    for i in range(1, n + 1):
        seed = seed * 16807 % 2147483647
        items[i] = seed % 100000
    for i in range(2, n + 1):
        value = items[i]
        j = i - 1
        while j > 0 and items[j] > value:
            items[j + 1] = items[j]
            j = j - 1
        items[j + 1] = value
    check = 0
    for i in range(1, n + 1):
        check = (check * 31 + items[i]) % 1000000007
    print(f"{items[1]},{items[n]},{check}")


main()
