// Number conversions in the C locale, whatever the process locale is.
#pragma once

namespace cuicore {

// strtod / strtof / atof with the C locale's decimal point.
double cStrtod(const char* text, char** end);
float cStrtof(const char* text, char** end);
double cAtof(const char* text);
// snprintf of "%gpx" with the C locale's decimal point.
int cFormatPoints(char* buffer, unsigned long size, double value);

}  // namespace cuicore
