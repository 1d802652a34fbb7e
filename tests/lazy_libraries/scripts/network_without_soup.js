// Without libsoup a fetch fails to its error callback and a WebSocket to its "error" event.
same(test.missingLibrary("soup"), true, "the group is pointed at a missing library");
// A URL that is no URL is still refused as such.
_creatorUtils.fetch("not a url", {}, () => check(false, "no answer"), (message) => same(message, "Invalid URL", "bad URL"));
_creatorUtils.fetch("http://127.0.0.1:9/", {}, () => check(false, "no answer"), (message) => {
  console.log("fetch failed: " + message);
  const events = [];
  const id = _creatorUtils.websocketOpen("ws://127.0.0.1:9/", (event, data) => {
    events.push(event);
    console.log(event + ": " + data);
  });
  same(id, -1, "no connection, no id");
  same(events, ["error"], "the error comes before websocketOpen returns");
  setTimeout(() => {
    same(events, ["error"], "nothing follows it");
    console.log("the script went on");
    done();
  }, 50);
});
