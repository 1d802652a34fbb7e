// Without GStreamer no player is made, and no id is used.
same(test.missingLibrary("gst"), true, "the group is pointed at a missing library");
same(_creatorUtils.createAudioPlayer("http://127.0.0.1:9/sound.ogg", () => {}), -1, "no audio player");
same(_creatorUtils.createVideoPlayer("http://127.0.0.1:9/film.webm", () => {}), -1, "no video player");
console.log("the script went on");
done();
