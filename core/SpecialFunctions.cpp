// core/SpecialFunctions.cpp
#include "core/SpecialFunctions.h"

#include "core/ComplexMath.h"

#include <cmath>
#include <numbers>

namespace quib {

namespace {

constexpr double Pi = std::numbers::pi;
// Beyond this argument the rational forms of f and g would overflow in y^4; there f and g
// equal their limits 1/x and 1/x^2 far below the double resolution.
constexpr double AsymptoticLimit = 1e30;

// The auxiliary functions of the sine and cosine integrals (rational approximations of
// Abramowitz and Stegun 5.2.38 and 5.2.39), for x >= 1.
double AuxF(double x) {
    if (x >= AsymptoticLimit) return 1 / x;
    const double y = x * x;
    const double num = (((y + 38.027264) * y + 265.187033) * y + 335.677320) * y + 38.102495;
    const double den = (((y + 40.021433) * y + 322.624911) * y + 570.236280) * y + 157.105423;
    return num / (x * den);
}

double AuxG(double x) {
    if (x >= AsymptoticLimit) return 1 / x / x;
    const double y = x * x;
    const double num = (((y + 42.242855) * y + 302.757865) * y + 352.018498) * y + 21.821899;
    const double den = (((y + 48.196927) * y + 482.485984) * y + 1114.978885) * y + 449.690326;
    return num / (y * den);
}

// x (1 - x^2/18 + x^4/600 - x^6/35280 + x^8/(9*9!)).
double SinIntegralSeries(double x) {
    const double y = x * x;
    return x * (1 + y * (-0.05555555555 + y * (0.001666666666 + y * (-2.83446712e-5 + y * 3.061924358e-7))));
}

// gamma + ln x + sum of (-1)^k x^(2k) / (2k (2k)!) for k = 1 .. 6.
double CosIntegralSeries(double x) {
    const double y = x * x;
    return std::log(x) + 0.5772156649015329 +
           y * (-0.25 + y * (0.01041666666 +
                             y * (-0.0002314814814 + y * (3.100198412e-6 + y * (-2.755731922e-8 + y * 1.739729748e-10)))));
}

}  // namespace

double SinIntegral(double x) {
    const double s = x > 0 ? 1 : (x < 0 ? -1 : 0);
    const double a = std::fabs(x);
    double si;
    if (a < 1.3)
        si = SinIntegralSeries(a);
    else if (std::isinf(a))
        si = Pi / 2;
    else
        si = Pi / 2 - AuxF(a) * std::cos(a) - AuxG(a) * std::sin(a);
    return s * si;
}

double CosIntegral(double x) {
    const double a = std::fabs(x);
    if (a < 2.3) return a == 0 ? -1e100 : CosIntegralSeries(a);
    if (std::isinf(a)) return 0;
    return AuxF(a) * std::sin(a) - AuxG(a) * std::cos(a);
}

bool SinIntegralComplex(const TComplex& z, TComplex& r) {
    if (z.Im != 0) return false;
    r = {SinIntegral(z.Re), 0};
    return true;
}

bool CosIntegralComplex(const TComplex& z, TComplex& r) {
    if (z.Im != 0) return false;
    const double re = z.Re;
    r = {CosIntegral(std::fabs(re)), re < 0 ? -Pi : 0.0};
    return true;
}

void SqrtComplex(const TComplex& z, TComplex& r) {
    const TComplex v = z;
    const double phi = ArgComplex(v) / 2;
    ScaleComplex(MakePhasor(phi), std::sqrt(AbsComplex(v)), r);
}

void CalcTransmissionLine(double f, double length, double z0, double vf, double rdc, double rskin, double g0,
                          double gac, TComplex& s11, TComplex& s21) {
    constexpr double C0 = 299792458;
    const double w = 2 * Pi * f;
    const TComplex one{1, 0};

    // Series impedance per metre: sqrt(((1 + j) sqrt(F) Rskin)^2 + Rdc^2) joins the DC
    // resistance smoothly to the skin-effect impedance, plus the line inductance.
    const double skin = std::sqrt(f) * rskin;
    TComplex t{skin, skin};
    MulComplex(t, t, t);
    t.Re += rdc * rdc;
    TComplex zs{0, 0};
    SqrtComplex(t, zs);
    zs.Im += w * z0 / (C0 * vf);

    // Shunt admittance per metre.
    const TComplex yp{f * gac + g0, w / (z0 * vf * C0)};

    TComplex zy{0, 0}, gamma{0, 0}, zRatio{0, 0}, z{0, 0};
    MulComplex(zs, yp, zy);
    SqrtComplex(zy, gamma);
    DivComplex(zs, yp, zRatio);
    SqrtComplex(zRatio, z);
    ScaleComplex(z, 0.02, z);  // characteristic impedance over 50 Ohm

    TComplex gl{0, 0}, e2{0, 0};
    ScaleComplex(gamma, length, gl);
    const TComplex e1 = ExpComplex(gl);
    MulComplex(e1, e1, e2);

    TComplex zp1{0, 0}, zm1{0, 0}, a{0, 0}, b{0, 0}, d{0, 0};
    AddComplex(one, z, zp1);
    SubComplex(one, z, zm1);
    MulComplex3(zp1, zp1, e2, a);
    MulComplex(zm1, zm1, b);
    SubComplex(a, b, d);

    TComplex z2{0, 0}, z2m1{0, 0}, e2m1{0, 0}, n11{0, 0}, n21{0, 0};
    MulComplex(z, z, z2);
    SubComplex(z2, one, z2m1);
    SubComplex(e2, one, e2m1);
    MulComplex(z2m1, e2m1, n11);
    ScaleComplex(z, 4, n21);
    MulComplex(n21, e1, n21);
    DivComplex(n11, d, s11);
    DivComplex(n21, d, s21);
}

}  // namespace quib
