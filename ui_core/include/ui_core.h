// The UI layout and style core: a flat C interface over Yoga.
//
// The host (the native UI) keeps node handles as opaque keys and passes them back on every
// call; every callback from the core passes (screen id, node handle, ...) first. All functions
// run on the main thread. Texts are NUL-terminated UTF-8, read during the call only; texts the
// core hands out stay owned by the core.
#ifndef VANTREL_UI_CORE_H
#define VANTREL_UI_CORE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A layout node: a Yoga node carrying the core's per-node record.
typedef struct YGNode* CUINodeRef;

// ---- Records the host receives ----------------------------------------------------------

// Computed frame of a node, in points, relative to its parent.
typedef struct CUILayout {
  float left;
  float top;
  float width;
  float height;
} CUILayout;

// Room inside a node's edges, in points: its padding plus its border on each side.
typedef struct CUIEdgeInsets {
  float top;
  float right;
  float bottom;
  float left;
} CUIEdgeInsets;

// One stop of a gradient: packed colour 0xRRGGBBAA and position from 0 to 1.
typedef struct CUIGradientStop {
  uint32_t color;
  float position;
} CUIGradientStop;

// One gradient layer; the core and the host share this one declaration.
typedef struct CUIGradient {
  float angle;                   // linear: degrees, 0 towards the top; radial: 0
  int32_t kind;                  // 0 linear, 1 radial
  uint32_t stopCount;
  const CUIGradientStop* stops;  // owned by the core's gradient cache
  uint32_t shape;                // radial: 0 ellipse, 1 circle
  uint32_t extent;  // 0 farthest-corner, 1 closest-side, 2 closest-corner, 3 farthest-side, 4 size
  float cx;
  float cy;
  float rx;
  float ry;
  uint32_t rUnitX;  // 0 points, 1 fraction of the box
  uint32_t rUnitY;
} CUIGradient;

// ---- Host callbacks ---------------------------------------------------------------------

// Measure modes are Yoga's: 0 undefined, 1 exactly, 2 at most. The result carries the
// measured width's float bits in the high 32 bits and the height's in the low 32 bits.
typedef int64_t (*CUIMeasureFunc)(int32_t screenId, CUINodeRef node, float width,
                                  uint8_t widthMode, float height, uint8_t heightMode);

typedef void (*CUIStringHandler)(int32_t screenId, CUINodeRef node, const char* value);
typedef void (*CUIFloatHandler)(int32_t screenId, CUINodeRef node, float value);
// Packed colour 0xRRGGBBAA.
typedef void (*CUIUIntHandler)(int32_t screenId, CUINodeRef node, uint32_t packedColor);
// The property has no value any more and no registry default: the host restores its own.
typedef void (*CUIResetHandler)(int32_t screenId, CUINodeRef node);
// Nine floats: a 3x3 affine matrix stored column by column (a, b, 0, c, d, 0, tx, ty, 1).
typedef void (*CUIMatrixHandler)(int32_t screenId, CUINodeRef node, const float* m);
typedef void (*CUIGradientsHandler)(int32_t screenId, CUINodeRef node,
                                    const CUIGradient* gradients, uint32_t count);

// ---- Node tree --------------------------------------------------------------------------

void setMeasureFunc(CUIMeasureFunc fn);
CUINodeRef createNodeRoot(int32_t screenId);
// index is clamped to 0..child count. A parent with a measure function takes no children:
// the call then returns null.
CUINodeRef createNode(CUINodeRef parent, int32_t index, bool hasMeasure);
void freeNode(CUINodeRef node);
void removeNode(CUINodeRef parent, CUINodeRef child);
int32_t getScreenId(CUINodeRef node);

// ---- Layout passes ----------------------------------------------------------------------

void calculate(CUINodeRef root, float width, float height);
void setConditionValue(CUINodeRef node, float width, float height);
void calculateWidget(CUINodeRef widgetRoot, float width, float height);
void freeWidget(CUINodeRef widgetRoot);
void setSafePaddings(CUINodeRef rootOrNull, float top, float right, float bottom, float left);

// ---- Queries after a layout pass --------------------------------------------------------

// Does nothing on a node without a measure function.
void markNodeDirty(CUINodeRef node);
bool nodeHasMeasure(CUINodeRef node);
bool hasNewLayout(CUINodeRef node);
CUILayout getLayout(CUINodeRef node);
// Padding plus border of each side after a layout pass; the content lies inside.
CUIEdgeInsets getContentInsets(CUINodeRef node);
float getContentHeight(CUINodeRef node);
// Packed colour 0xRRGGBBAA of a colour text; 0 when the text is no colour.
uint32_t getColor(const char* text);

// ---- Property handlers ------------------------------------------------------------------

// The first registration of a property name wins; later ones are ignored.
void addStringHandler(const char* name, CUIStringHandler fn);
void addFloatHandler(const char* name, CUIFloatHandler fn);
void addUIntHandler(const char* name, CUIUIntHandler fn);
void addResetHandler(const char* name, CUIResetHandler fn);
void setMatrixHandler(CUIMatrixHandler fn);
void setGradientsHandler(CUIGradientsHandler fn);

// ---- Style entry ------------------------------------------------------------------------

void setFloatExt(uint16_t layer, CUINodeRef node, const char* name, float value);
void setStringExt(uint16_t layer, CUINodeRef node, const char* name, const char* value);

// ---- Style layers ------------------------------------------------------------------------
// 256 inline style, 257 portrait, 258 landscape, 272..59999 classes, 60268/60269 pressed and
// focused inherited by descendants, 60270/60271 pressed and focused of the node alone,
// 61044 animation.

uint16_t getLayer(CUINodeRef node, const char* name);
void setNodeClass(CUINodeRef node, const char* className, bool on);
void setNodePressed(CUINodeRef node, bool pressed);
void enableNodeLayer(CUINodeRef node, uint16_t layer);
void disableNodeLayer(CUINodeRef node, uint16_t layer);
// Drops the node's values on layer; nothing is re-applied.
void resetNodeLayer(CUINodeRef node, uint16_t layer);
// Moves the node's values from one layer to another; nothing is re-applied.
void mergeNodeLayer(CUINodeRef node, uint16_t fromLayer, uint16_t toLayer);

// ---- Themes ------------------------------------------------------------------------------

// A null or empty value erases the variable. Nothing is re-applied until applyTheme.
void setThemeValue(const char* name, const char* value);
// Never null; the text stays valid until the next call into the core.
const char* getThemeValue(const char* name);
// Re-applies the theme-dependent values of every live tree; true when any was re-applied.
bool applyTheme(void);

// ---- Virtual lists -----------------------------------------------------------------------
// A list is named by its list node. Key texts and arrays handed to the callbacks are valid
// during the call only.

// Unmount the first keys (vlistItemUnmounted), mount the second (vlistCreateItemRoot, build,
// vlistItemMounted); the host may call back into the core from inside.
typedef void (*CUIVListSyncHandler)(int32_t screenId, CUINodeRef list, const char** unmountKeys,
                                    int32_t unmountCount, const char** mountKeys,
                                    int32_t mountCount);
// The core has set the scroll offset; the host scrolls its view there.
typedef void (*CUIVListAdjustHandler)(int32_t screenId, CUINodeRef list, float offset);
// atEnd: the end threshold was reached; otherwise the start threshold.
typedef void (*CUIVListEdgeHandler)(int32_t screenId, CUINodeRef list, bool atEnd);

void setVListHandlers(CUIVListSyncHandler sync, CUIVListAdjustHandler adjust,
                      CUIVListEdgeHandler edge);
// overscan below 0 means one viewport; thresholds of 0 or less are off.
void vlistInit(CUINodeRef list, bool inverted, float overscan, float startThreshold,
               float endThreshold);
void vlistFree(CUINodeRef list);
void vlistSetKeys(CUINodeRef list, const char** keys, const float* estimates, int32_t count);
// An index below 0 or not below the item count appends.
void vlistInsertKeys(CUINodeRef list, int32_t index, const char** keys, const float* estimates,
                     int32_t count);
void vlistRemoveKeys(CUINodeRef list, const char** keys, int32_t count);
void vlistInvalidate(CUINodeRef list, const char* key);
CUINodeRef vlistCreateItemRoot(CUINodeRef list, const char* key);
void vlistItemMounted(CUINodeRef list, const char* key);
void vlistItemUnmounted(CUINodeRef list, const char* key);
void vlistOnScroll(CUINodeRef list, float offset);
void vlistUpdateLayout(CUINodeRef list);
// NaN for an unknown list or key.
float vlistOffsetOf(CUINodeRef list, const char* key);
// Changes whenever an item's offset or the content height may have changed, so that the host
// moves its items only then; 0 for an unknown list.
uint32_t vlistLayoutVersion(CUINodeRef list);

#ifdef __cplusplus
}
#endif

#endif  // VANTREL_UI_CORE_H
