// The launcher: opens the project named on the command line (a local .js file, an https URL, or
// an http URL on this machine), or shows a screen whose first button opens the bundled example
// project.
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

  // "at FILE:LINE:COLUMN" for an error that says where it happened; "" otherwise.
  function whereOf(error) {
    if (!error || typeof error.line !== "number" || error.line < 1) return "";
    var where = (error.sourceURL ? error.sourceURL + ":" : "line ") + error.line;
    if (error.sourceURL && error.column > 0) where += ":" + error.column;
    return "at " + where;
  }

  // A project that did not start says so on standard error too, as an error of a running
  // project does: the error's own text and where it happened, else what went wrong.
  function reportStartFailure(title, detail, error) {
    if (typeof utils.reportStartFailure !== "function") return;
    if (error !== undefined) {
      utils.reportStartFailure(detail, error);
    } else {
      utils.reportStartFailure(title + ": " + detail);
    }
  }

  // `error`: the project's own error, when it threw.
  function showMessage(title, detail, location, error) {
    console.log("[launcher] " + title + ": " + detail + (location ? " (" + location + ")" : ""));
    reportStartFailure(title, detail, error);
    if (typeof ui.openScreen !== "function") return;
    var lines = [
      text(title, { fontSize: 22, color: "#1d2230" }),
      text(detail, { fontSize: 14, color: "#5a6275", marginTop: 8 })
    ];
    if (location) lines.push(text(location, { fontSize: 14, color: "#5a6275", marginTop: 4 }));
    lines.push(button("Back to the launcher", function () { showHome(); }));
    ui.openScreen({
      type: "screen",
      _style: { backgroundColor: "#f4f5f7", alignItems: "center", justifyContent: "center", padding: 24 },
      children: lines
    });
  }

  // Whether fetched bytes are a web page rather than a script (a login or error page, a
  // directory listing): they begin with a tag.
  function looksLikeHtml(id) {
    var head = utils.fetchSlice(id, 0, 512).replace(/^[\s\uFEFF]+/, "").toLowerCase();
    return head.indexOf("<!doctype") === 0 || head.indexOf("<html") === 0 || head.indexOf("<head") === 0 ||
      head.indexOf("<body") === 0 || head.indexOf("<?xml") === 0 || head.indexOf("<!--") === 0;
  }

  // `launchUrl`: what the project's getLaunchUrl() answers (undefined: unchanged).
  function runBuffer(id, identity, failure, launchUrl) {
    if (id < 0) {
      showMessage("Could not open the project", failure || identity);
      return;
    }
    utils.run(id, function (error) {
      console.log("[launcher] the project failed: " + error);
      showMessage("The project failed to start", error && error.message !== undefined ? String(error.message) : String(error),
                  whereOf(error), error);
    }, identity, launchUrl);
  }

  function openLocal(path) {
    // The project is known by its file's name; its local assets by names relative to its folder.
    var name = path.substring(path.lastIndexOf("/") + 1);
    console.log("[launcher] opening " + path);
    // The application answers this name with the file the command line named, whatever its name.
    // It checked the file at start; failing here means it went away or changed.
    runBuffer(utils.fetchLocal(name), name, path + ": the file can no longer be read (moved, deleted or not readable)");
  }

  function openUrl(url) {
    console.log("[launcher] opening " + url);
    // Redirects are followed only where a project may come from; the project is the URL its
    // code came from, which names its stores and is its launch URL.
    utils.fetch(url, { forLaunch: true }, function (id, status, finalUrl) {
      var source = finalUrl || url;
      var answered = source === url ? url : url + " (redirected to " + source + ")";
      if (status !== 0 && (status < 200 || status > 299)) {
        showMessage("Could not open the project", answered + " answered " + status);
        return;
      }
      if (looksLikeHtml(id)) {
        showMessage("Could not open the project", answered + " answered with a web page (HTML), not a script");
        return;
      }
      if (source !== url) console.log("[launcher] " + url + " redirected to " + source);
      runBuffer(id, source, undefined, source);
    }, function (error) {
      showMessage("Could not open the project", url + ": " + error);
    });
  }

  function openExample() {
    console.log("[launcher] opening the example project");
    runBuffer(utils.fetchLocal("examples/showcase/app.js"), "examples/showcase");
  }

  // `problem`: why the project named on the command line was not opened, shown above the rest.
  function showHome(problem) {
    if (problem) console.log("[launcher] not opened: " + problem);
    if (typeof ui.openScreen !== "function") return;
    var children = [];
    if (problem) {
      children.push(text("Not opened: " + problem, { fontSize: 14, color: "#a3281f", marginBottom: 16 }));
    }
    children.push(text("Vantrel", { fontSize: 34, color: "#1d2230" }));
    children.push(text("Run any script app: vantrel path/to/app.js, an https URL, or an http URL on this machine",
                       { fontSize: 14, color: "#5a6275", marginTop: 8 }));
    children.push(button("Open the example project", openExample));
    ui.openScreen({
      type: "screen",
      _style: { backgroundColor: "#f4f5f7", alignItems: "center", justifyContent: "center", padding: 24 },
      children: children
    });
    console.log("[launcher] home screen shown");
  }

  globalThis.launch = function (argv) {
    if (typeof ui.openScreen !== "function") {
      console.log("[launcher] this runtime's _creatorUI cannot show screens yet");
    }
    var target = utils.getArgv();
    if (/^https?:\/\//i.test(target)) {
      openUrl(target);
    } else if (target !== "") {
      openLocal(target);
    } else {
      showHome(typeof utils.getArgvProblem === "function" ? utils.getArgvProblem() : "");
    }
  };
})();
