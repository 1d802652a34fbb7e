// The example project: two screens on the router, text, an image, buttons and a toast.
(function () {
  var ui = _creatorUI;

  // The Vantrel mark: a picture drawn from SVG markup, sized by the style.
  var LOGO = '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">' +
    '<circle cx="32" cy="32" r="30" fill="#2f6fed"/>' +
    '<path d="M19 20 L32 45 L45 20" fill="none" stroke="#ffffff" stroke-width="7" stroke-linejoin="round"/>' +
    '</svg>';

  function logo() {
    return { type: "image", _style: { width: 72, height: 72, marginBottom: 16 }, _src: { svg: LOGO } };
  }

  function text(value, style) {
    return { type: "text", _text: value, _style: style || {} };
  }

  function button(label, colour, onClick) {
    return {
      type: "button",
      _style: {
        backgroundColor: colour, borderRadius: 8, paddingTop: 10, paddingBottom: 10,
        paddingLeft: 18, paddingRight: 18, marginTop: 12, alignItems: "center"
      },
      children: [text(label, { color: "#ffffff", fontSize: 16 })],
      _emitTouchStart: function () { return null; },
      _emitClick: function () { onClick(); }
    };
  }

  function page(title, detail, background, buttons, picture) {
    return {
      type: "screen",
      _style: { backgroundColor: background, alignItems: "center", justifyContent: "center", padding: 24 },
      children: (picture ? [picture] : []).concat([
        text(title, { fontSize: 28, color: "#1d2230" }),
        text(detail, { fontSize: 15, color: "#4a5163", marginTop: 8 })
      ]).concat(buttons)
    };
  }

  function second() {
    return page("Second screen", "It slid in from the right; Back slides it out.", "#e8f4ea", [
      button("Back", "#3b8b4f", function () { ui.routerPop(0); }),
      button("Say hello", "#6a4fd8", function () { ui.toast("Hello from the second screen", 1500); })
    ]);
  }

  function home() {
    return page("Vantrel example", "Screens, text, an image, buttons, the router and toasts.", "#eef1f8", [
      button("Next screen", "#2f6fed", function () { ui.routerPush(second()); }),
      button("Show a toast", "#6a4fd8", function () { ui.toast("This is a toast", 2000); }),
      button("Back to the launcher", "#8a8f9c", function () { _creatorUtils.quit(); })
    ], logo());
  }

  ui.routerOpen(home(), function () { console.log("[example] router changed"); }, false);
  console.log("[example] home screen shown");
})();
