/*
 * Ray-traces three balls on a chequered floor under a plain sky. Spheres sends one ray per sample
 * from a fixed eye; Radiance finds what it meets through Trace, tests the light with a second ray,
 * and for a ball calls itself once more along the reflection. Directions have unit length
 * throughout, which the distance formulas rely on.
 */
#include <cmath>

#include "tools/picgen/pictures.h"

namespace picgen {
namespace {

constexpr int kWidth = kSpheresWidth, kHeight = kSpheresHeight;

struct Vec {
  double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Normalise(Vec a) { return a * (1 / std::sqrt(Dot(a, a))); }

struct Ball {
  Vec centre;
  double radius;
  Ramp ramp;
  double mirror;  // share of the shade taken from the reflection
};

// The golden sphere stands where the zoom starts, in the middle.
constexpr Ball kBalls[] = {
    {{0, 0.85, 1.0}, 0.85, kGold, 0.15},
    {{1.75, 0.42, 0.3}, 0.42, kStone, 0.4},
    {{-1.7, 0.34, 0.0}, 0.34, kStone, 0.3},
};
// Points from the scene towards the light, so it serves as the shadow ray's direction as it is.
const Vec kLight = Normalise({-0.35, 0.6, -0.75});

struct Hit {
  double distance;
  int ball;  // -1: the floor
};

// Solves the ray's quadratic with its leading term taken as 1, hence the unit `dir`. The nearer
// root alone is tried, and the small threshold stops a ray that starts on a ball from meeting its
// own starting point. `distance` has meaning only when the result is true.
bool HitBall(Vec from, Vec dir, const Ball& ball, double& distance) {
  const Vec oc = from - ball.centre;
  const double b = Dot(oc, dir), c = Dot(oc, oc) - ball.radius * ball.radius;
  const double disc = b * b - c;
  if (disc < 0) return false;
  distance = -b - std::sqrt(disc);
  return distance > 1e-6;
}

bool Trace(Vec from, Vec dir, Hit& hit) {
  // -2 marks that nothing has been met yet, since -1 is taken by the floor.
  hit = {1e30, -2};
  for (int i = 0; i < 3; ++i) {
    double d;
    if (HitBall(from, dir, kBalls[i], d) && d < hit.distance) hit = {d, i};
  }
  if (dir.y < -1e-6) {
    const double d = -from.y / dir.y;
    if (d > 1e-6 && d < hit.distance) hit = {d, -1};
  }
  return hit.ball != -2;
}

// 0.92 at the horizon, falling to 0.5 once dir.y reaches 0.4.
double Sky(Vec dir) { return 0.5 + 0.42 * Clamp01(1 - dir.y * 2.5); }

double Pow16(double v) {
  v *= v;
  v *= v;
  v *= v;
  return v * v;
}

// Brightness of what a ray meets, with one bounce for the mirror part.
double Radiance(Vec from, Vec dir, int depth, Ramp& ramp) {
  Hit hit;
  if (!Trace(from, dir, hit)) {
    ramp = kDusk;
    return Sky(dir);
  }
  const Vec point = from + dir * hit.distance;
  Hit blocker;
  // The light direction climbs, so this ray can never meet the floor; just balls cast shadows.
  const bool shadowed = Trace(point, kLight, blocker);
  if (hit.ball < 0) {
    // floor keeps the tiles even across zero, where plain truncation would join two into one.
    const bool dark = (int(std::floor(point.x)) + int(std::floor(point.z))) & 1;
    const double fade = 1 / (1 + 0.02 * hit.distance * hit.distance);
    ramp = kSea;
    return ((dark ? 0.5 : 1.0) * (shadowed ? 0.55 : 1.0)) * fade + 0.1;
  }
  const Ball& ball = kBalls[hit.ball];
  const Vec normal = Normalise(point - ball.centre);
  const double diffuse = shadowed ? 0 : Clamp01(Dot(normal, kLight));
  const Vec reflected = dir - normal * (2 * Dot(dir, normal));
  const double specular = shadowed ? 0 : Pow16(Clamp01(Dot(reflected, kLight)));
  double mirror = 0;
  if (depth == 0) {
    // A sample has a single ramp, so the reflection lends its brightness but not its colour.
    Ramp ignored;
    mirror = Radiance(point, reflected, 1, ignored);
  }
  ramp = ball.ramp;
  return (0.3 + 0.7 * diffuse) * (1 - ball.mirror) + mirror * ball.mirror + 0.6 * specular;
}

}  // namespace

Image Spheres() {
  const Vec eye{0, 1.15, -4.0};
  const double halfWidth = 0.8;
  const double halfHeight = halfWidth * kHeight * kPixelAspect / kWidth;
  return Render(kWidth, kHeight, [&](double x, double y) {
    const double sx = (x / kWidth * 2 - 1) * halfWidth;
    const double sy = (1 - y / kHeight * 2) * halfHeight;
    // The small subtraction tilts the view slightly down.
    const Vec dir = Normalise({sx, sy - 0.06, 1});
    Ramp ramp;
    const double level = Radiance(eye, dir, 0, ramp);
    return Shade{ramp, level * EdgeFade(x, y, kWidth, kHeight, 8)};
  });
}

}  // namespace picgen
