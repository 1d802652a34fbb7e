// The launcher: opens the project named on the command line (a local .js file or an https URL),
// or shows a screen whose first button opens the bundled example project.
(function () {
  var ui = _creatorUI;
  var utils = _creatorUtils;

  function text(value, style) {
    return { type: "text", _text: value, _style: style || {} };
  }

  // A button's colour while it is held, and after its click while what it opens is starting.
  var PRESSED = "#1f4fb8";
  // Opening a project holds the window until the project is on show, so the click's pressed
  // look is drawn first: the action waits this long (a few frames). Clicks meanwhile do nothing.
  var DRAWN_FIRST_MS = 50;
  var acting = false;

  function button(label, onClick) {
    var node = {
      type: "button",
      _style: {
        backgroundColor: "#2f6fed", borderRadius: 8, paddingTop: 10, paddingBottom: 10,
        paddingLeft: 18, paddingRight: 18, marginTop: 12, alignItems: "center",
        onPressed: { backgroundColor: PRESSED }
      },
      children: [text(label, { color: "#ffffff", fontSize: 16 })],
      _emitTouchStart: function () { return null; },
      _emitClick: function () {
        if (acting) return;
        acting = true;
        ui.updateStyle(node._id, "backgroundColor", PRESSED);
        setTimeout(function () {
          acting = false;
          onClick();
        }, DRAWN_FIRST_MS);
      }
    };
    return node;
  }

  function showMessage(title, detail) {
    console.log("[launcher] " + title + ": " + detail);
    if (typeof ui.openScreen !== "function") return;
    ui.openScreen({
      type: "screen",
      _style: { backgroundColor: "#f4f5f7", alignItems: "center", justifyContent: "center", padding: 24 },
      children: [
        text(title, { fontSize: 22, color: "#1d2230" }),
        text(detail, { fontSize: 14, color: "#5a6275", marginTop: 8 }),
        button("Back to the launcher", function () { showHome(); })
      ]
    });
  }

  function runBuffer(id, identity, failure) {
    if (id < 0) {
      showMessage("Could not open the project", failure || identity);
      return;
    }
    utils.run(id, function (error) {
      console.log("[launcher] the project failed: " + error);
      showMessage("The project failed to start", String(error));
    }, identity, undefined);
  }

  function openLocal(path) {
    // Local assets are named relative to the project's folder.
    var name = path.substring(path.lastIndexOf("/") + 1);
    console.log("[launcher] opening " + path);
    // The application checked the file at start; failing here means it went away or changed.
    runBuffer(utils.fetchLocal(name), name, path + ": the file can no longer be read (moved, deleted or not readable)");
  }

  function openUrl(url) {
    console.log("[launcher] opening " + url);
    utils.fetch(url, {}, function (id, status) {
      if (status !== 0 && (status < 200 || status > 299)) {
        showMessage("Could not open the project", url + " answered " + status);
        return;
      }
      runBuffer(id, url);
    }, function (error) {
      showMessage("Could not open the project", url + ": " + error);
    });
  }

  function openExample() {
    console.log("[launcher] opening the example project");
    runBuffer(utils.fetchLocal("examples/showcase/app.js"), "examples/showcase");
  }

  function showHome() {
    if (typeof ui.openScreen !== "function") return;
    ui.openScreen({
      type: "screen",
      _style: { backgroundColor: "#f4f5f7", alignItems: "center", justifyContent: "center", padding: 24 },
      children: [
        text("Vantrel", { fontSize: 34, color: "#1d2230" }),
        text("Run any script app: vantrel path/to/app.js or an https URL", { fontSize: 14, color: "#5a6275", marginTop: 8 }),
        button("Open the example project", openExample)
      ]
    });
    console.log("[launcher] home screen shown");
  }

  globalThis.launch = function (argv) {
    if (typeof ui.openScreen !== "function") {
      console.log("[launcher] this runtime's _creatorUI cannot show screens yet");
    }
    var target = utils.getArgv();
    if (target.indexOf("https://") === 0 || target.indexOf("http://") === 0) {
      openUrl(target);
    } else if (target !== "") {
      openLocal(target);
    } else {
      showHome();
    }
  };
})();
