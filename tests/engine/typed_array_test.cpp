/*
 * Tests reading script typed arrays from native code. getArrayPtrLen gives an element view of one
 * exact element type, typedArrayBytes gives the view's raw bytes, and getArrayPtr gives a bare
 * pointer. ElementsAs reads any typed array's bytes as the asked element type. Each test evaluates
 * script in the fixture's world and checks sizes and values, or that mismatched and
 * non-typed-array values give empty views, null or no result.
 */
#include "engine/typed_array.h"

#include "script_world_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrel::testing {
namespace {

using TypedArrayTest = ScriptWorldTest;

TEST_F(TypedArrayTest, CountsElementsNotBytes) {
  // Size counts elements: six floats fill 24 bytes and give size 6.
  auto floats = getArrayPtrLen<float>(world, eval("new Float32Array([1, 2, 3, 4, 5, 6])"));
  ASSERT_EQ(floats.size(), 6u);
  EXPECT_EQ(floats[5], 6.0f);
}

TEST_F(TypedArrayTest, SubarraysReadTheirOwnElements) {
  // subarray(2, 4) starts 8 bytes into its buffer, so the view must honour that offset to read 12
  // and 13 rather than 10 and 11.
  eval("var whole = new Float32Array([10, 11, 12, 13, 14, 15]); var part = whole.subarray(2, 4)");
  auto part = getArrayPtrLen<float>(world, eval("part"));
  ASSERT_EQ(part.size(), 2u);
  EXPECT_EQ(part[0], 12.0f);
  EXPECT_EQ(part[1], 13.0f);

  // Writes land in the script's own view.
  part[1] = 99.0f;
  EXPECT_EQ(evalText("whole[3]"), "99");

  // subarray(3) of five bytes keeps the bytes at indexes 3 and 4, which hold 4 and 5.
  auto bytes = typedArrayBytes(world, eval("new Uint8Array([1, 2, 3, 4, 5]).subarray(3)"));
  ASSERT_EQ(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 4);
  EXPECT_EQ(bytes[1], 5);
}

TEST_F(TypedArrayTest, ViewsOverAnOffsetBufferStopAtTheirByteLength) {
  // The view starts 8 bytes into a 32-byte buffer and spans 3 int32 values, 12 bytes, so the
  // buffer's last 12 bytes lie outside it.
  eval("var buffer = new ArrayBuffer(32); var view = new Int32Array(buffer, 8, 3); view.set([7, 8, 9])");
  auto ints = getArrayPtrLen<int32_t>(world, eval("view"));
  ASSERT_EQ(ints.size(), 3u);
  EXPECT_EQ(ints[0], 7);
  EXPECT_EQ(ints[2], 9);
  EXPECT_EQ(typedArrayBytes(world, eval("view")).size(), 12u);
}

TEST_F(TypedArrayTest, WrongElementTypesAndOtherValuesGiveNoView) {
  // The element type must match exactly; a Float32Array asked for as double is refused rather than
  // reinterpreted.
  EXPECT_TRUE(getArrayPtrLen<float>(world, eval("new Int32Array(4)")).empty());
  EXPECT_TRUE(getArrayPtrLen<int32_t>(world, eval("new Float32Array(4)")).empty());
  EXPECT_TRUE(getArrayPtrLen<double>(world, eval("new Float32Array(4)")).empty());
  for (const char* value : {"[1, 2, 3]", "new ArrayBuffer(8)", "new DataView(new ArrayBuffer(8))", "'bytes'",
                            "undefined", "({length: 3})"}) {
    EXPECT_TRUE(getArrayPtrLen<uint8_t>(world, eval(std::string("(") + value + ")")).empty()) << value;
    EXPECT_TRUE(typedArrayBytes(world, eval(std::string("(") + value + ")")).empty()) << value;
    EXPECT_EQ(getArrayPtr<float>(world, eval(std::string("(") + value + ")")), nullptr) << value;
  }
  // A null value also gives an empty view.
  EXPECT_TRUE(getArrayPtrLen<float>(world, nullptr).empty());
}

TEST_F(TypedArrayTest, ClampedBytesReadAsBytes) {
  // Script clamps 300 to 255 and -5 to 0 when it builds the array; the clamped kind is read like
  // plain bytes.
  auto bytes = getArrayPtrLen<uint8_t>(world, eval("new Uint8ClampedArray([300, -5, 128])"));
  ASSERT_EQ(bytes.size(), 3u);
  EXPECT_EQ(bytes[0], 255);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 128);
}

TEST_F(TypedArrayTest, EmptyArraysGiveAnEmptyView) {
  EXPECT_TRUE(getArrayPtrLen<float>(world, eval("new Float32Array(0)")).empty());
  // Zero elements give a null pointer, not a pointer to nothing.
  EXPECT_EQ(getArrayPtr<float>(world, eval("new Float32Array(0)")), nullptr);
}

TEST_F(TypedArrayTest, ElementsAsReadAnyKindsBytesFromItsOffset) {
  struct Case {
    const char* array;
    std::vector<float> elements;
    int64_t length;
  };
  // length is in the source array's own elements, while count is whole floats in its bytes. For
  // example, a Uint8Array over two floats has length 8 and count 2, and 7 bytes give 7 / 4 = 1
  // float.
  const Case cases[] = {
      {"new Float32Array([1, 2, 3])", {1, 2, 3}, 3},
      {"new Uint8Array(new Float32Array([1, 2]).buffer)", {1, 2}, 8},
      {"new Float64Array(new Float32Array([5, 6, 7, 8]).buffer)", {5, 6, 7, 8}, 2},
      // From the byte offset; a tail shorter than one element is not read.
      {"new Float32Array(new Float32Array([9, 1, 2]).buffer, 4)", {1, 2}, 2},
      {"new Uint8Array(new Float32Array([1, 2]).buffer, 0, 7)", {1}, 7},
      {"new Int16Array(0)", {}, 0},
  };
  for (const Case& c : cases) {
    auto elements = ElementsAs<float>::read(world, eval(std::string("(") + c.array + ")"));
    ASSERT_TRUE(elements) << c.array;
    EXPECT_EQ(elements->length(), c.length) << c.array;
    ASSERT_EQ(elements->count(), static_cast<int64_t>(c.elements.size())) << c.array;
    // Data is expected to be non-null even for the empty Int16Array case.
    ASSERT_NE(elements->data(), nullptr) << c.array;
    for (size_t i = 0; i < c.elements.size(); ++i) EXPECT_EQ(elements->data()[i], c.elements[i]) << c.array;
  }
  for (const char* value : {"[1, 2, 3]", "new ArrayBuffer(8)", "new DataView(new ArrayBuffer(8))", "undefined"}) {
    EXPECT_FALSE(ElementsAs<float>::read(world, eval(std::string("(") + value + ")"))) << value;
  }
}

TEST_F(TypedArrayTest, ElementsAsCopyMisalignedBytesAndReadAlignedOnesInPlace) {
  // Offset 1 places the two int32 values at an odd address, so read must copy them, while the
  // aligned array's data equals getArrayPtr's pointer.
  eval("var aligned = new Int32Array([7, 8]);"
       "var odd = new Uint8Array(9); odd.set(new Uint8Array(new Int32Array([7, 8]).buffer), 1);"
       "var misaligned = new Uint8Array(odd.buffer, 1, 8);");
  auto inPlace = ElementsAs<int32_t>::read(world, eval("aligned"));
  ASSERT_TRUE(inPlace);
  EXPECT_EQ(static_cast<const void*>(inPlace->data()), getArrayPtr<int32_t>(world, eval("aligned")));
  auto copied = ElementsAs<int32_t>::read(world, eval("misaligned"));
  ASSERT_TRUE(copied);
  ASSERT_EQ(copied->count(), 2);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(copied->data()) % alignof(int32_t), 0u);
  EXPECT_EQ(copied->data()[0], 7);
  EXPECT_EQ(copied->data()[1], 8);
}

}  // namespace
}  // namespace vantrel::testing
