// The runner hosts screens as the window does: the resize listener hears the root's size when a
// screen opens, the screen fills the root and widgets are laid out over it.
var sizes = [];
_creatorUI.registerResizeEvent(function (w, h) { sizes.push([w, h]); });
var child = {type: "view", _style: {width: 100, height: 40}};
var centred = {type: "view", _style: {width: 100, height: 100}};
var widget = {type: "widget", _style: {width: "100%", height: "100%", alignItems: "center", justifyContent: "center"},
              children: [centred]};
var screen = {type: "screen", _style: {width: "100%", height: "100%", alignItems: "flex-end"}, children: [child]};
_creatorUI.openScreen(screen);
_creatorUI.showWidget(widget);

steps([
  [50, function () {
    check(sizes.length >= 1, "the resize listener was called on open");
    same(sizes[0], [800, 600], "the resize listener's size");
    same(_creatorUI.getDisplaySize(), [800, 600], "display size");
    same(rectOf(screen), [0, 0, 800, 600], "the screen fills the root");
    same(rectOf(child), [700, 0, 100, 40], "the screen is laid out");
    same(rectOf(centred), [350, 250, 100, 100], "the widget is laid out over the screen");
    var before = sizes.length;
    _creatorUI.openScreen({type: "screen"});
  }],
  [50, function () {
    same(sizes[sizes.length - 1], [800, 600], "a second screen opens at the same size");
    check(sizes.length >= 2, "each screen open reports the size");
  }],
]);
