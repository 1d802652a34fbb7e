/*
 * Declares the host-side apply and reset functions that the property table in ui_props.cpp binds
 * to value channels. Float functions take the raw number, uint functions take a packed colour, and
 * string functions take a C string that may be null. Reset functions take no value and are bound
 * only for properties the registry marks for host reset. The matrix and gradient functions are
 * bound through their own handler setters, not through the name-keyed table.
 */
#pragma once
// The apply and reset functions of the host properties, by group. Each finds its view and
// returns silently when the screen, the node or the needed view kind is missing.

#include "ui_core.h"

#include <cstdint>

namespace vantrel::appliers {

// Any node view.
void display(std::int32_t, CUINodeRef, const char*);
void overflow(std::int32_t, CUINodeRef, const char*);
void borderWidth(std::int32_t, CUINodeRef, float);
void borderTopWidth(std::int32_t, CUINodeRef, float);
void borderRightWidth(std::int32_t, CUINodeRef, float);
void borderBottomWidth(std::int32_t, CUINodeRef, float);
void borderLeftWidth(std::int32_t, CUINodeRef, float);
void backgroundColor(std::int32_t, CUINodeRef, std::uint32_t);
void borderColor(std::int32_t, CUINodeRef, std::uint32_t);
void borderTopColor(std::int32_t, CUINodeRef, std::uint32_t);
void borderRightColor(std::int32_t, CUINodeRef, std::uint32_t);
void borderBottomColor(std::int32_t, CUINodeRef, std::uint32_t);
void borderLeftColor(std::int32_t, CUINodeRef, std::uint32_t);
void backgroundImage(std::int32_t, CUINodeRef, const char*);
void backgroundSize(std::int32_t, CUINodeRef, const char*);
void borderRadius(std::int32_t, CUINodeRef, float);
void borderTopLeftRadius(std::int32_t, CUINodeRef, float);
void borderTopRightRadius(std::int32_t, CUINodeRef, float);
void borderBottomRightRadius(std::int32_t, CUINodeRef, float);
void borderBottomLeftRadius(std::int32_t, CUINodeRef, float);
void opacity(std::int32_t, CUINodeRef, float);
void pointerEvents(std::int32_t, CUINodeRef, const char*);

// Text-bearing views.
void color(std::int32_t, CUINodeRef, std::uint32_t);
// Each reset function here is paired with its setter in the property table; registerTable reports
// a problem when the pairing disagrees with the registry's hostReset flag.
void resetColor(std::int32_t, CUINodeRef);
void fontSize(std::int32_t, CUINodeRef, float);
void fontWeight(std::int32_t, CUINodeRef, float);
void fontStyle(std::int32_t, CUINodeRef, float);
void fontFamily(std::int32_t, CUINodeRef, const char*);
void resetFontFamily(std::int32_t, CUINodeRef);
void lineHeight(std::int32_t, CUINodeRef, float);
void letterSpacing(std::int32_t, CUINodeRef, float);
void textAlign(std::int32_t, CUINodeRef, const char*);
void textDecoration(std::int32_t, CUINodeRef, const char*);
void lineClamp(std::int32_t, CUINodeRef, float);
void textOverflow(std::int32_t, CUINodeRef, const char*);

// Inputs and text areas.
void placeholderColor(std::int32_t, CUINodeRef, std::uint32_t);
void resetPlaceholderColor(std::int32_t, CUINodeRef);
void placeholder(std::int32_t, CUINodeRef, const char*);
void inputType(std::int32_t, CUINodeRef, const char*);

// Images and videos.
void tintColor(std::int32_t, CUINodeRef, std::uint32_t);
void resetTintColor(std::int32_t, CUINodeRef);
void objectFit(std::int32_t, CUINodeRef, const char*);

// Scrollables.
void scrollDirection(std::int32_t, CUINodeRef, float);
void showScrollbar(std::int32_t, CUINodeRef, float);

// Widget roots.
void overlayColor(std::int32_t, CUINodeRef, std::uint32_t);
void resetOverlayColor(std::int32_t, CUINodeRef);

// The singleton channels.
void matrix(std::int32_t, CUINodeRef, const float*);
// A null array, a zero count, or records that decode to no specs all remove the gradient instead
// of setting one.
void gradients(std::int32_t, CUINodeRef, const CUIGradient*, std::uint32_t);
void resetGradient(std::int32_t, CUINodeRef);

}  // namespace vantrel::appliers
