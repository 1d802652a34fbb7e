// The smallest Vantrel app: a screen with a line of text. Nothing is styled, so it shows the
// defaults: white text on the window's dark backdrop. The greeting also goes to the console.
console.log("Hello from Vantrel");
_creatorUI.openScreen({
  type: "screen",
  _style: { alignItems: "center", justifyContent: "center" },
  children: [{ type: "text", _text: "Hello from Vantrel", _style: { fontSize: 32 } }]
});
