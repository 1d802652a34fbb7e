// Script values converted to JSON for plug-ins: what JSON.stringify writes, read back, for every
// shape of value it writes; its refusals with their reasons; the bounds of nesting and text; and
// values that change while they are read.

#include "engine/script_value_json.h"

#include "script_world_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel::testing {
namespace {

class ScriptValueJson : public ScriptWorldTest {
 protected:
  // What the engine's JSON.stringify writes for the value of `expression`, read back.
  nlohmann::json stringified(const std::string& expression) {
    return nlohmann::json::parse(evalText("JSON.stringify(" + expression + ")"));
  }
  JsonArgument converted(const std::string& expression) { return jsonOfScriptValue(world, eval(expression)); }
};

// Each expression is evaluated twice, once for JSON.stringify and once for the conversion.
TEST_F(ScriptValueJson, WritesWhatJsonStringifyWrites) {
  const char* const expressions[] = {
      "({a: 1, b: 'two', c: [true, false, null], d: {e: -3.5}})",
      "[1, , 3, undefined, function () {}, Symbol('s')]",
      "({keep: 1, left: undefined, fn: function () {}, sym: Symbol('s')})",
      "[0, -0, 1.5, -7, 2 ** 53, 2 ** 64, 1e21, 1e-7, NaN, Infinity, -Infinity, 123456789012345680000]",
      "['', 'quote \" and \\\\ and \\n\\t\\u0001', 'é€😀', '\\u2028']",
      "({toJSON: function (key) { return 'key:' + key; }})",
      "[{toJSON: function (key) { return 'at ' + key; }}, {x: {toJSON: function (key) { return key; }}}]",
      "({when: new Date(0)})",
      "[new Number(3), new String('ab'), new Boolean(false), Object('text')]",
      "(function () { class Point { constructor() { this.x = 1; this.y = 2; } get z() { return 3; } }; return new Point(); })()",
      "(function () { var base = {inherited: 1}; var o = Object.create(base); o.own = 2; return o; })()",
      "(function () { var o = Object.create(null); o.a = 1; return o; })()",
      "new Proxy([1, 2, {a: 3}], {})",
      "new Proxy({a: 1, b: [2]}, {})",
      "new Uint8Array([1, 2, 3])",
      "[new Map([[1, 2]]), new Set([1]), /re/g, new Error('e')]",
      "(function () { var x = {deep: [1, 2]}; return {a: x, b: [x, x], c: {d: x}}; })()",
      "(function () { var x = 1; for (var i = 0; i < 12; i++) x = {a: x, b: [x]}; return x; })()",
      "(function () { var a = [1, 2]; a.extra = 'not written'; return a; })()",
      "(function () { var o = {}; o[2] = 'b'; o[1] = 'a'; o.z = 1; o.y = 2; return o; })()",
      "'a bare text'",
      "42",
      "null",
  };
  for (const char* expression : expressions) {
    const JsonArgument json = converted(expression);
    EXPECT_FALSE(json.refusal) << expression << ": " << json.refusal.value_or("");
    EXPECT_EQ(json.value, stringified(expression)) << expression;
  }
}

TEST_F(ScriptValueJson, NumbersAreReadBackAsJsonTextWouldBe) {
  JsonArgument json = converted("[1, -1, 1.5, 2 ** 64, -(2 ** 53), 0, -(2 ** 62)]");
  ASSERT_TRUE(json.value);
  EXPECT_TRUE((*json.value)[0].is_number_unsigned());
  EXPECT_TRUE((*json.value)[1].is_number_integer());
  EXPECT_TRUE((*json.value)[2].is_number_float());
  EXPECT_TRUE((*json.value)[3].is_number_float());  // past the unsigned range
  EXPECT_TRUE((*json.value)[4].is_number_integer());
  // Whole numbers past 2^53 keep the double's own value, where JSON text would round its digits.
  EXPECT_EQ((*json.value)[6], static_cast<int64_t>(-4611686018427387904));
  json.value->erase(6);
  EXPECT_EQ(json.value->dump(), stringified("[1, -1, 1.5, 2 ** 64, -(2 ** 53), 0]").dump());
}

TEST_F(ScriptValueJson, UndefinedIsNoValueAndNothingToWriteIsRefused) {
  const JsonArgument undefinedValue = converted("undefined");
  EXPECT_FALSE(undefinedValue.value);
  EXPECT_FALSE(undefinedValue.refusal);
  for (const char* expression : {"(function () {})", "Symbol('s')", "({toJSON: function () {}})"}) {
    const JsonArgument json = converted(expression);
    EXPECT_FALSE(json.value) << expression;
    EXPECT_EQ(json.refusal, "cannot be written as JSON") << expression;
  }
}

TEST_F(ScriptValueJson, RefusesWhatJsonStringifyRefusesWithItsReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"(function () { var o = {}; o.self = o; return o; })()",
       "cannot be written as JSON (TypeError: JSON.stringify cannot serialize cyclic structures.)"},
      {"(function () { var a = [1]; a.push({back: a}); return a; })()",
       "cannot be written as JSON (TypeError: JSON.stringify cannot serialize cyclic structures.)"},
      {"[1n]", "cannot be written as JSON (TypeError: JSON.stringify cannot serialize BigInt.)"},
      {"[Object(1n)]", "cannot be written as JSON (TypeError: JSON.stringify cannot serialize BigInt.)"},
      {"({get a() { throw new Error('boom'); }})", "cannot be written as JSON (Error: boom)"},
      {"({a: {toJSON: function () { throw new RangeError('no'); }}})", "cannot be written as JSON (RangeError: no)"},
      {"(function () { var p = Proxy.revocable({}, {}); p.revoke(); return [p.proxy]; })()",
       "cannot be written as JSON (TypeError: Proxy has already been revoked. No more operations are allowed to be"
       " performed on it)"},
      {"['\\ud800']", "cannot be written as JSON (a text holds half of a surrogate pair)"},
      {"({'\\udc00': 1})", "cannot be written as JSON (a text holds half of a surrogate pair)"},
  };
  for (const auto& [expression, refusal] : cases) {
    const JsonArgument json = converted(expression);
    EXPECT_FALSE(json.value) << expression;
    EXPECT_EQ(json.refusal, refusal) << expression;
  }
  // A cycle through a value shared with another place is still a cycle; sharing alone is not.
  EXPECT_FALSE(converted("(function () { var x = {}; var o = {a: x, b: x}; x.back = o; return o; })()").value);
  EXPECT_TRUE(converted("(function () { var x = {}; return {a: x, b: x}; })()").value);
}

TEST_F(ScriptValueJson, NestingIsBoundedAlongEveryPath) {
  eval("function nested(depth) { var v = 1; for (var i = 0; i < depth; i++) v = [v]; return v; }");
  EXPECT_TRUE(converted("nested(256)").value);
  EXPECT_EQ(converted("nested(257)").refusal, "nested deeper than 256 levels");
  EXPECT_EQ(converted("nested(100000)").refusal, "nested deeper than 256 levels");
  // A value 200 deep met first at the top, then again 100 levels further down.
  EXPECT_EQ(converted("(function () { var inner = nested(200); var outer = nested(100), o = outer;"
                      " while (Array.isArray(o[0])) o = o[0]; o[0] = inner; return [inner, outer]; })()")
                .refusal,
            "nested deeper than 256 levels");
}

TEST_F(ScriptValueJson, TextIsBoundedAndWeighedBeforeItIsRead) {
  const std::string tooLarge = "would be longer than 16 MiB as JSON text";
  // Holes are weighed by the array's length before any element is read.
  EXPECT_EQ(converted("(function () { var a = []; a[50000000] = 1; return a; })()").refusal, tooLarge);
  EXPECT_EQ(converted("(function () { var a = []; a.length = 2 ** 32 - 1; return a; })()").refusal,
            "cannot be written as JSON (its arrays hold more elements than a text can)");
  // A shared object weighs its text at every place: 40 objects, 2^40 paths.
  EXPECT_EQ(converted("(function () { var x = 1; for (var i = 0; i < 40; i++) x = {a: x, b: x}; return x; })()").refusal,
            tooLarge);
  // One long text met many times.
  EXPECT_EQ(converted("(function () { var t = 'x'.repeat(1 << 20); var a = []; for (var i = 0; i < 17; i++) a.push(t);"
                      " return a; })()")
                .refusal,
            tooLarge);
  // Within the bound: a sparse array of 100,000 elements, its holes as null.
  const JsonArgument sparse = converted("(function () { var a = []; a[99999] = 7; return a; })()");
  ASSERT_TRUE(sparse.value);
  EXPECT_EQ(sparse.value->size(), 100000u);
  EXPECT_EQ((*sparse.value)[99999], 7);
  EXPECT_TRUE((*sparse.value)[0].is_null());
}

TEST_F(ScriptValueJson, WhatChangesWhileItIsReadChangesNothingAlreadyRead) {
  // An element getter that makes its array 2^32 - 1 long.
  const JsonArgument growing = converted(
      "(function () { var a = [1, 2, 3]; Object.defineProperty(a, 0, {enumerable: true,"
      " get: function () { a.length = 2 ** 32 - 1; return 1; }}); return a; })()");
  EXPECT_EQ(growing.value, nlohmann::json::parse("[1,2,3]")) << growing.refusal.value_or("");
  // A Proxy whose length grows each time it is asked.
  eval("var lengthReads = 0;");
  const JsonArgument proxied = converted(
      "new Proxy([1, 2, 3], {get: function (t, k) { if (k === 'length') return lengthReads++ ? 2 ** 32 - 1 : 3;"
      " return t[k]; }})");
  EXPECT_EQ(proxied.value, nlohmann::json::parse("[1,2,3]")) << proxied.refusal.value_or("");
  EXPECT_EQ(evalText("lengthReads"), "1");
  // A getter that replaces a shared object after its first place: every place holds what was read.
  const JsonArgument shared = converted(
      "(function () { var x = {n: 1}; var o = {a: x, get b() { x.n = 2; return x; }, c: x}; return o; })()");
  EXPECT_EQ(shared.value, nlohmann::json::parse(R"({"a":{"n":1},"b":{"n":1},"c":{"n":1}})"));
}

TEST_F(ScriptValueJson, SharedObjectsAreCopiedIntoEveryPlace) {
  const JsonArgument json =
      converted("(function () { var x = 1; for (var i = 0; i < 12; i++) x = {a: x, b: x}; return [x, x]; })()");
  ASSERT_TRUE(json.value) << json.refusal.value_or("");
  EXPECT_EQ(*json.value, stringified("(function () { var x = 1; for (var i = 0; i < 12; i++) x = {a: x, b: x};"
                                     " return [x, x]; })()"));
}

// The shapes a plug-in is handed most, each as the engine's own round trip leaves it: many small
// objects, a long list of numbers, a long list of texts, and a tree of pairs whose every level
// holds the one below twice (one array per level, met along 2^16 paths). Smaller than the
// benchmark's, the same shapes.
TEST_F(ScriptValueJson, EachShapeIsWhatTheEnginesRoundTripGives) {
  const std::pair<const char*, const char*> shapes[] = {
      {"small objects", "var v = []; for (var i = 0; i < 20000; i++) v.push({x: i, y: 'item ' + i, z: [i, i / 2]}); v"},
      {"numbers", "var v = []; for (var i = 0; i < 200000; i++) v.push(i * 1.5 - 7e4, i / 3, -i); v"},
      {"texts", "var v = []; for (var i = 0; i < 50000; i++) v.push('text ' + i + ' \\u00e9\\u20ac\\ud83d\\ude00 \"\\\n'); v"},
      {"tree of pairs", "function t(k) { if (k === 0) return 0.5; var c = t(k - 1); return [c, c]; } var v = t(16); v"},
  };
  for (const auto& [shape, code] : shapes) {
    const JsonArgument json = converted(code);
    ASSERT_TRUE(json.value) << shape << ": " << json.refusal.value_or("");
    EXPECT_EQ(*json.value, stringified("JSON.parse(JSON.stringify(v))")) << shape;
  }
}

// Objects of one kind are read each as it is when it is read: one whose names were changed
// (added, deleted, hidden, indexed), also by a getter met before it, writes its own.
TEST_F(ScriptValueJson, ObjectsOfOneKindAreEachReadAsTheyAre) {
  const char* const expressions[] = {
      "[{a: 1, b: 2}, {a: 3, b: 4}, {1: 'x', a: 5}, {2: 'y', a: 6}, {a: 7, b: 8}]",
      "(function () { var a = {x: 1, y: 2}, b = {x: 3, y: 4}; delete b.y; return [a, b, {x: 5, y: 6}]; })()",
      "(function () { var a = {x: 1, y: 2}, b = {x: 3, y: 4};"
      " Object.defineProperty(b, 'y', {enumerable: false}); return [a, b]; })()",
      "(function () { var a = {x: 1, y: 2}, b = {x: 3, y: 4}, c = {x: 5, y: 6};"
      " return [a, {get g() { delete b.y; c.z = 7; return 0; }}, b, c]; })()",
      "(function () { var list = []; for (var i = 0; i < 200; i++) list.push(i % 3 ? {p: i, q: [i]} : {q: i, p: i});"
      " return list; })()",
      // Objects of one kind but for their prototype, whose own names alone are written.
      "(function () { var base = {inherited: 1}; var b = Object.create(base); b.own = 2;"
      " var c = Object.create(base); c.own = 3; return [{own: 1}, b, c, {own: 4}]; })()",
      "(function () { function P() { this.own = 1; } P.prototype.shared = 2;"
      " return [new P(), {own: 3}, new P(), Object.assign(Object.create(null), {own: 4})]; })()",
      // Many kinds, each holding objects of other kinds.
      "(function () { var list = []; for (var i = 0; i < 600; i++) { var o = {}; o['k' + (i % 150)] = {};"
      " o['k' + (i % 150)]['m' + (i % 97)] = {n: i, ['d' + (i % 13)]: [i]}; list.push(o, o['k' + (i % 150)]); }"
      " return list; })()",
  };
  for (const char* expression : expressions) {
    const JsonArgument json = converted(expression);
    EXPECT_FALSE(json.refusal) << expression << ": " << json.refusal.value_or("");
    EXPECT_EQ(json.value, stringified(expression)) << expression;
  }
}

// The bound counts the text's characters as the plug-in's UTF-8 has them, numbers as JSON writes
// them: a value whose JSON text is 16 MiB long to the byte is handed over, one byte more is not.
TEST_F(ScriptValueJson, AValueAtTheBoundToTheByteIsHandedOver) {
  eval("var base = [0, -0, 7, -12, 0.5, 1 / 3, 1e21, 1.5e300, 1e-7, 5e-324, 2 ** 53, 123456789012345680000,"
       " true, false, null, undefined, 'a\\\"b\\\\c\\n\\u0001', {k: [1, {}], 'n\u00e9': 'caf\u00e9'}];"
       "function utf8Length(s) { return unescape(encodeURIComponent(s)).length; }"
       "function padded(extra) { var room = 16777216 - utf8Length(JSON.stringify(base.concat(['']))) + extra;"
       " return base.concat(['x'.repeat(room)]); }");
  const JsonArgument atBound = converted("padded(0)");
  ASSERT_TRUE(atBound.value) << atBound.refusal.value_or("");
  EXPECT_EQ(evalText("utf8Length(JSON.stringify(padded(0)))"), "16777216");
  EXPECT_EQ(*atBound.value, stringified("padded(0)"));
  EXPECT_EQ(converted("padded(1)").refusal, "would be longer than 16 MiB as JSON text");
}

TEST(ScriptValueRefusals, EachRefusalNamesItsCallText) {
  EXPECT_EQ(refusedCallText("call", "nested deeper than 256 levels"), "call nested too deep");
  EXPECT_EQ(refusedCallText("call", "would be longer than 16 MiB as JSON text"), "call too large");
  EXPECT_EQ(refusedCallText("call", "cannot be written as JSON (Error: boom)"), "call cannot be written as JSON");
}

}  // namespace
}  // namespace vantrel::testing
