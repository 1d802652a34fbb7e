/*
 * Generates SVG icon text from a seeded random engine, so the benchmarks have many small, varied
 * inputs without reading files. Each icon has the same outer svg element and 2 to 6 shapes. A
 * style block is added to every fourth icon and a linear gradient to every fifth, and shapes refer
 * to these only under the same modulus checks. Everything comes from one generator and fixed
 * tables, so a given count always yields the same strings.
 */
#pragma once
// 200 generated icons of the kinds apps ship: a 24 × 24 viewBox, outlined and filled paths with
// arcs and curves, rounded rectangles, circles, gradients, dashes and class rules.

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace vectorine::bench {

// Formats with two decimals, so 3.14159 becomes "3.14"; the 32-byte buffer is far larger than any
// value this file passes.
inline std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

inline std::vector<std::string> makeIconSet(int count = 200) {
  // The fixed seed makes every run, and every benchmark calling this, get the same set.
  std::mt19937 rng(48);
  // Coordinates stay within 2 to 22, inside the 24-unit viewBox, and radii within 1 to 6.
  std::uniform_real_distribution<double> coordinate(2, 22), radius(1, 6);
  auto c = [&] { return number(coordinate(rng)); };
  auto r = [&] { return number(radius(rng)); };
  const char* colours[] = {"#1f2937", "#ef4444", "#10b981", "#3b82f6", "currentColor", "rgb(250,204,21)"};
  std::vector<std::string> icons;
  for (int i = 0; i < count; ++i) {
    std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24' fill='none' "
        "stroke='currentColor' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>";
    if (i % 4 == 0) svg += "<style>.a{fill:#3b82f6;stroke:none}.b{stroke-dasharray:2 1}</style>";
    if (i % 5 == 0) {
      // The id carries the icon index, such as g15, so it matches the url(#g15) fill that case 2
      // builds under the same i % 5 test.
      svg += "<defs><linearGradient id='g" + std::to_string(i) +
             "' x1='0' y1='0' x2='1' y2='1'><stop offset='0' stop-color='#f43f5e'/>"
             "<stop offset='1' stop-color='#6366f1'/></linearGradient></defs>";
    }
    // Gives 2 to 6 parts, repeating every five icons.
    const int parts = 2 + i % 5;
    for (int p = 0; p < parts; ++p) {
      const char* colour = colours[(i + p) % 6];
      // Shape and colour share one index, so a shape kind is always paired with the same colours
      // entry; for i = 7 and p = 0 the index is 1, giving a circle. The default branch ignores
      // colour.
      switch ((i + p) % 6) {
        case 0:
          svg += "<path d='M" + c() + " " + c() + " L" + c() + " " + c() + " C" + c() + " " + c() + " " +
                 c() + " " + c() + " " + c() + " " + c() + " A" + r() + " " + r() + " 0 0 1 " + c() + " " +
                 c() + "Z' stroke='" + colour + "'/>";
          break;
        case 1:
          svg += "<circle cx='" + c() + "' cy='" + c() + "' r='" + r() + "'" +
                 (i % 4 == 0 ? " class='a'" : " fill='" + std::string(colour) + "'") + "/>";
          break;
        case 2:
          svg += "<rect x='3' y='3' width='" + r() + "' height='" + r() + "' rx='2'" +
                 (i % 5 == 0 ? " fill='url(#g" + std::to_string(i) + ")'" : "") + "/>";
          break;
        case 3:
          svg += "<polyline points='" + c() + "," + c() + " " + c() + "," + c() + " " + c() + "," + c() +
                 "'" + (i % 4 == 0 ? " class='b'" : "") + "/>";
          break;
        case 4:
          svg += "<path d='m" + c() + " " + c() + "q3 -4 6 0t6 0 m-12 4h8v4h-8z' fill='" + colour +
                 "' fill-rule='evenodd'/>";
          break;
        default:
          svg += "<g transform='rotate(" + number(i * 7.0) + " 12 12)'><line x1='" + c() + "' y1='" + c() +
                 "' x2='" + c() + "' y2='" + c() + "'/><ellipse cx='12' cy='12' rx='" + r() + "' ry='" +
                 r() + "' opacity='0.6'/></g>";
      }
    }
    svg += "</svg>";
    icons.push_back(std::move(svg));
  }
  return icons;
}

}  // namespace vectorine::bench
