#!/usr/bin/env python3
"""The series-circuit fit of bench/ModelFitBench.cpp with scipy's Nelder-Mead and a
numpy-vectorised cost: 1,001 points of a measured reflection (1 to 100 MHz, noise -60 dB), start
30 % off, the same initial simplex (a tenth of each start value along each axis) and the same
stopping rule (spread of the vertex values below 1e-12, no test on the vertices' positions).

    python3 bench/modelfit_scipy.py [repeats]
"""
import sys
import time

import numpy as np
from scipy.optimize import minimize

R, L, C = 12.0, 330e-9, 47e-12
f = np.linspace(1e6, 100e6, 1001)
w = 2 * np.pi * f
rng = np.random.default_rng(1)


def reflection(r, l, c):
    z = r + 1j * (w * l - 1 / (w * c))
    return (z - 50) / (z + 50)


measured = reflection(R, L, C) + rng.normal(0, 1e-3, f.size) + 1j * rng.normal(0, 1e-3, f.size)


def cost(x):
    d = reflection(x[0], x[1], x[2]) - measured
    return float(np.vdot(d, d).real)


def fit():
    x0 = np.array([R, L, C]) * 1.3
    simplex = np.vstack([x0, x0 + np.diag(x0 / 10)])
    return minimize(cost, x0, method="Nelder-Mead",
                    options={"initial_simplex": simplex, "fatol": 1e-12, "xatol": np.inf, "maxfev": 3000})


repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 30
times = []
for _ in range(repeats):
    start = time.perf_counter()
    result = fit()
    times.append(time.perf_counter() - start)
x = result.x
print(f"scipy {__import__('scipy').__version__} Nelder-Mead: median {1e3 * np.median(times):.2f} ms, "
      f"best {1e3 * min(times):.2f} ms over {repeats} fits; {result.nfev} evaluations, merit {result.fun:.6g}; "
      f"errors R {1e6 * abs(x[0] / R - 1):.1f} ppm, L {1e6 * abs(x[1] / L - 1):.1f} ppm, "
      f"C {1e6 * abs(x[2] / C - 1):.1f} ppm")
