# Integrates 4/(1+x^2) from 0 to 1 by the midpoint rule.
import sys


def main():
    n = int(sys.argv[1])
    width = 1 / n
    total = 0.0
    for i in range(1, n + 1):
        x = (i - 0.5) * width
        total = total + 4 / (1 + x * x)
    print(int(total * width * 100000000))


main()
