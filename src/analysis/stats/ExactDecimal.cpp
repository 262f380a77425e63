#include "stats/ExactDecimal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mottlex {
namespace {

mpz_class PowerOfTen(int exponent) {
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(exponent));
  return power;
}

// k with `decimals` decimals: "-0.00012" style text of k / 10^decimals.
std::string ScaledIntegerText(mpz_class k, int decimals) {
  const bool negative = k < 0;
  if (negative) k = -k;
  const std::string digits = k.get_str();
  const std::size_t places = static_cast<std::size_t>(decimals);
  const std::string padded = digits.size() > places ? digits : std::string(places + 1 - digits.size(), '0') + digits;
  const std::size_t point = padded.size() - places;
  std::string text = negative ? "-" : "";
  text += padded.substr(0, point);
  if (places > 0) {
    text += '.';
    text += padded.substr(point);
  }
  return text;
}

// ---- To doubles ----------------------------------------------------------------

// A double's significand holds 53 bits; its last bit lies at 2^-1074 at the
// lowest (subnormal numbers).
constexpr long kSignificandBits = 53;
constexpr long kLowestBit = -1074;

long BitLength(const mpz_class& value) { return static_cast<long>(mpz_sizeinbase(value.get_mpz_t(), 2)); }

mpz_class TimesPowerOfTwo(const mpz_class& value, long exponent) {
  mpz_class result;
  mpz_mul_2exp(result.get_mpz_t(), value.get_mpz_t(), static_cast<mp_bitcnt_t>(exponent));
  return result;
}

// m * 2^exponent as a double: exact while m has at most 53 bits, infinity
// past the largest double.
double Scaled(const mpz_class& m, long exponent) {
  return std::ldexp(m.get_d(), static_cast<int>(std::clamp(exponent, -2 * 1074L, 2 * 1024L)));
}

// Rounds the non-negative rational p / q to the nearest integer, ties to even.
mpz_class RoundHalfEven(const mpz_class& p, const mpz_class& q) {
  mpz_class whole, rest;
  mpz_fdiv_qr(whole.get_mpz_t(), rest.get_mpz_t(), p.get_mpz_t(), q.get_mpz_t());
  const int half = cmp(2 * rest, q);
  if (half > 0 || (half == 0 && mpz_odd_p(whole.get_mpz_t()))) ++whole;
  return whole;
}

}  // namespace

TExactRational ExactRationalOf(TExactSum value) {
  const bool negative = value < 0;
  unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(value) : value;
  mpz_class high = static_cast<unsigned long>(static_cast<std::uint64_t>(magnitude >> 64));
  mpz_class low = static_cast<unsigned long>(static_cast<std::uint64_t>(magnitude));
  mpz_class whole = (high << 64) + low;
  return TExactRational(negative ? mpz_class(-whole) : whole);
}

TExactRational ScaledSquaredDeviations(const TWindowSums& window) {
  const TExactRational sum = ExactRationalOf(window.sum);
  return ExactRationalOf(window.count) * ExactRationalOf(window.sumOfSquares) - sum * sum;
}

TExactRational VarianceOf(const TWindowSums& window) {
  TExactRational n = ExactRationalOf(window.count);
  TExactRational variance = ScaledSquaredDeviations(window) / (n * (n - 1));
  variance.canonicalize();
  return variance;
}

TExactRational LagVarianceOf(const TWindowSums& window) {
  TExactRational half = VarianceOf(window) / 2;
  half.canonicalize();
  return half;
}

// floor(sqrt(X)) for X = square * 10^(2 decimals) is isqrt(floor(X)); the
// root then rounds up exactly when X > (r + 1/2)^2, and a tie (X exactly
// (r + 1/2)^2) goes to the even neighbour.
std::string RootDecimal(const TExactRational& square, int decimals) {
  const mpz_class scale = PowerOfTen(2 * decimals);
  const mpz_class p = square.get_num() * scale;
  const mpz_class& q = square.get_den();
  mpz_class floorValue = p / q;
  mpz_class root;
  mpz_sqrt(root.get_mpz_t(), floorValue.get_mpz_t());
  const mpz_class odd = 2 * root + 1;
  const int side = cmp(4 * p, odd * odd * q);
  if (side > 0 || (side == 0 && mpz_odd_p(root.get_mpz_t()))) ++root;
  return ScaledIntegerText(root, decimals);
}

std::string ExactDecimal(const TExactRational& value, int decimals) {
  const mpz_class p = value.get_num() * PowerOfTen(decimals);
  const bool negative = p < 0;
  const mpz_class k = RoundHalfEven(negative ? mpz_class(-p) : p, value.get_den());
  return ScaledIntegerText(negative ? mpz_class(-k) : k, decimals);
}

// value = p / q = m * 2^e with m of 53 bits (fewer for a subnormal), m rounded
// from the exact quotient p / (q 2^e).
double NearestDouble(const TExactRational& value) {
  const int sign = sgn(value);
  if (sign == 0) return 0;
  const mpz_class p = abs(value.get_num());
  const mpz_class& q = value.get_den();
  long exponent = std::max(BitLength(p) - BitLength(q) - kSignificandBits, kLowestBit);
  mpz_class m;
  for (;;) {
    const mpz_class numerator = exponent < 0 ? TimesPowerOfTwo(p, -exponent) : p;
    const mpz_class denominator = exponent > 0 ? TimesPowerOfTwo(q, exponent) : q;
    m = RoundHalfEven(numerator, denominator);
    // The estimate of the exponent may be one low: then m has 54 bits.
    if (BitLength(m) <= kSignificandBits) break;
    ++exponent;
  }
  return sign * Scaled(m, exponent);
}

// sqrt(p / q) = m * 2^e with m of 53 bits: m = isqrt(floor(X)) for
// X = p / (q 4^e), rounded up when X > (m + 1/2)^2, a tie to the even m.
double NearestRootDouble(const TExactRational& square) {
  if (sgn(square) <= 0) return 0;
  const mpz_class& p = square.get_num();
  const mpz_class& q = square.get_den();
  // X lies in (2^104, 2^107): its root has 53 or 54 bits.
  const long logX = BitLength(p) - BitLength(q) - 2 * kSignificandBits + 1;
  long exponent = std::max(logX >= 0 ? logX / 2 : -((1 - logX) / 2), kLowestBit);
  for (;;) {
    const mpz_class numerator = exponent < 0 ? TimesPowerOfTwo(p, -2 * exponent) : p;
    const mpz_class denominator = exponent > 0 ? TimesPowerOfTwo(q, 2 * exponent) : q;
    const mpz_class floorX = numerator / denominator;
    mpz_class m;
    mpz_sqrt(m.get_mpz_t(), floorX.get_mpz_t());
    if (BitLength(m) > kSignificandBits) {
      ++exponent;
      continue;
    }
    const mpz_class odd = 2 * m + 1;
    const int side = cmp(4 * numerator, odd * odd * denominator);
    if (side > 0 || (side == 0 && mpz_odd_p(m.get_mpz_t()))) ++m;
    return Scaled(m, exponent);
  }
}

}  // namespace mottlex
