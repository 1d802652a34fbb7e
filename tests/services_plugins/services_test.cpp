// Service plug-ins driven from scripts: sessions, calls with JSON both ways, events, close and
// release per world.

#include "engine_core/engine_test_world.h"
#include "bridges/creator_utils_handler.h"
#include "services/services.h"

#include <gmock/gmock.h>

#include <thread>

namespace vantrel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// A service that records what it is given and answers as its method names say.
class EchoService : public ServiceInstance {
 public:
  // Shared record filled by every EchoService the fixture's factory makes. It holds each open's
  // config, each call as "method json-arguments", the number of closes, and the settles that hold
  // left unanswered.
  struct Log {
    std::vector<std::optional<nlohmann::json>> configs;
    std::vector<std::string> calls;
    int closes = 0;
    std::vector<std::shared_ptr<ChannelSettle>> pending;
  };

  // Holds the log by reference, so the log must outlive every instance. The fixture owns it for
  // the whole test.
  EchoService(ServiceChannel channel, Log& log) : channel_(std::move(channel)), log_(log) {}

  void call(const std::string& method, const std::vector<nlohmann::json>& arguments,
            std::shared_ptr<ChannelSettle> settle) override {
    // Logged before dispatch, so a call that is refused on the script side shows up in the tests
    // as missing from calls.
    log_.calls.push_back(method + " " + nlohmann::json(arguments).dump());
    if (method == "echo") {
      // Only the first argument is echoed; for example, [3,"x"] answers 3. With no arguments it
      // resolves with nothing, and ok then runs with no argument.
      settle->resolve(arguments.empty() ? std::nullopt : std::optional<nlohmann::json>(arguments[0]));
    } else if (method == "fail") {
      settle->reject("it failed");
    } else if (method == "emit") {
      // Emits synchronously on the calling thread, once with a JSON payload and once without,
      // before the call settles.
      channel_.emit("inside", nlohmann::json("hi"));
      channel_.emit("bare");
      settle->resolve(nlohmann::json(true));
    } else if (method == "emitLater") {
      // A copy of the channel emits from another thread, which is joined before the settle. The
      // test shows such an event only arrives once the main loop is pumped.
      std::thread([channel = channel_] { channel.emit("later", nlohmann::json{{"n", 1}}); }).join();
      settle->resolve();
    } else if (method == "hold") {
      // Kept unanswered so a test can resolve it after its session or its world is gone.
      log_.pending.push_back(settle);
    } else {
      // Unknown methods fall to the base class, whose rejection the tests expect as "Unsupported
      // method unknown".
      ServiceInstance::call(method, arguments, settle);
    }
  }
  void close() override {
    // Counted per close call reaching the instance. The tests expect repeated serviceClose on one
    // session to leave this at one.
    ++log_.closes;
    channel_.emit("afterClose");  // dropped: the session is gone
  }

 private:
  ServiceChannel channel_;
  Log& log_;
};

class ServicesTest : public EngineTestWorld {
 protected:
  void SetUp() override {
    EngineTestWorld::SetUp();
    // The factory runs on each serviceOpen of "echo" and records the parsed config. An emit here
    // happens before the session exists.
    engine->registerService("echo", [this](const std::optional<nlohmann::json>& config, ServiceChannel channel) {
      log.configs.push_back(config);
      channel.emit("fromFactory");  // before the session exists: dropped
      return std::make_shared<EchoService>(channel, log);
    });
    // Each callback reports typeof:value for its arguments, so a test sees both the type and the
    // text of what arrived; e.g. ok('3') reports "ok string:3".
    engine->run("function ok() { test.report('ok ' + [...arguments].map(a => typeof a + ':' + a).join(' ')); }"
                "function err(m) { test.report('err ' + typeof m + ':' + m); }"
                "function events() { test.report('event ' + [...arguments].join(' ')); }");
  }

  // Evaluates in the current script context and converts the result to text. The tests join arrays
  // to compare several results in one string.
  std::string value(const std::string& code) { return toText(engine->currentContext(), evaluateScript(engine->currentContext(), code)); }

  EchoService::Log log;
};

TEST_F(ServicesTest, SessionIdsCountFromOneAndUnknownNamesUseNone) {
  // Unknown names return -1 without using an id, so the second echo session gets 2 rather than 3.
  EXPECT_EQ(value("[_creatorUtils.serviceOpen('echo', '', events), _creatorUtils.serviceOpen('nope', '', events),"
                  " _creatorUtils.serviceOpen('echo', '', events), _creatorUtils.isServiceSupported('echo'),"
                  " _creatorUtils.isServiceSupported('nope')].join()"),
            "1,-1,2,true,false");
}

TEST_F(ServicesTest, ConfigsArriveParsedWithFragmentsAllowed) {
  // Text configs are parsed as JSON with bare scalars allowed. Empty text and unparseable text
  // both give no config instead of failing the open.
  eval("['42', '', '{\"a\": [1]}', '\"text\"', 'not json'].forEach(c => _creatorUtils.serviceOpen('echo', c, events))");
  ASSERT_EQ(log.configs.size(), 5u);
  EXPECT_EQ(log.configs[0], nlohmann::json(42));
  EXPECT_EQ(log.configs[1], std::nullopt);
  EXPECT_EQ(log.configs[2], (nlohmann::json{{"a", {1}}}));
  EXPECT_EQ(log.configs[3], nlohmann::json("text"));
  EXPECT_EQ(log.configs[4], std::nullopt);
}

TEST_F(ServicesTest, CallsCarryJsonBothWays) {
  eval("var s = _creatorUtils.serviceOpen('echo', '', events);"
       "_creatorUtils.serviceCall(s, 'echo', '[3, \"x\"]', ok, err);"
       "_creatorUtils.serviceCall(s, 'echo', '{\"not\": \"a list\"}', ok, err);"
       "_creatorUtils.serviceCall(s, 'echo', '[\"hi\"]', ok, err);"
       "_creatorUtils.serviceCall(s, 'fail', '', ok, err);"
       "_creatorUtils.serviceCall(s, 'unknown', '', ok, err);");
  pump();
  // Argument text that is not a list, or is empty, reaches the instance as an empty list.
  EXPECT_THAT(log.calls, ElementsAre("echo [3,\"x\"]", "echo []", "echo [\"hi\"]", "fail []", "unknown []"));
  // Results arrive as JSON text: resolving with 3 reports string:3, and resolving with "hi"
  // reports the quoted string. Resolving with nothing runs ok without an argument.
  EXPECT_THAT(takeReports(), ElementsAre("ok string:3", "ok ", "ok string:\"hi\"", "err string:it failed",
                                         "err string:Unsupported method unknown"));
}

TEST_F(ServicesTest, DeeplyNestedConfigsAndArgumentsAreRefusedWithALine) {
  // nested(n) is n opening brackets then n closing ones, i.e. JSON nested n levels deep.
  eval("function nested(depth) { return '['.repeat(depth) + ']'.repeat(depth); }");
  CaptureStdout();
  // The limit is 256 levels. Depth 10000 is refused with -1 and uses no id, while depth 256 opens
  // as session 1.
  EXPECT_EQ(value("[_creatorUtils.serviceOpen('echo', nested(10000), events),"
                  " _creatorUtils.serviceOpen('echo', nested(256), events)].join()"),
            "-1,1");
  // Wrapping nested(255) in one more bracket gives 256 levels, which is accepted. The 5001-level
  // call is refused before the instance sees it.
  eval("_creatorUtils.serviceCall(1, 'echo', '[' + nested(255) + ']', ok, err);"
       "_creatorUtils.serviceCall(1, 'echo', '[' + nested(5000) + ']', ok, err);");
  pump();
  EXPECT_EQ(GetCapturedStdout(),
            "Vantrel: serviceOpen(\"echo\") config nested deeper than 256 levels; refused\n"
            "Vantrel: serviceCall(echo) arguments nested deeper than 256 levels; refused\n");
  EXPECT_EQ(log.configs.size(), 1u);
  EXPECT_EQ(log.calls.size(), 1u);
  // The accepted call echoes its single argument, the 255-level array, back as JSON text.
  EXPECT_THAT(takeReports(), ElementsAre("ok string:" + std::string(255, '[') + std::string(255, ']'),
                                         "err string:serviceCall(echo) arguments nested too deep"));
}

// Config and arguments may be values rather than JSON text: the bridge writes them as JSON. One
// JSON cannot hold (a cycle, a BigInt) or nested too deep is refused with a line naming the call;
// a refused call runs its error callback and never reaches the instance.
TEST_F(ServicesTest, ValuesThatCannotBeWrittenAsJsonAreRefusedWithALine) {
  // The cycle cannot be written as JSON. deep nests 50000 arrays around the number 1.
  eval("var cycle = {name: 'loop'}; cycle.self = cycle;"
       "var deep = 1; for (var i = 0; i < 50000; i++) deep = [deep];");
  CaptureStdout();
  // Only the plain object opens. The three refused opens use no id, so it becomes session 1.
  EXPECT_EQ(value("[_creatorUtils.serviceOpen('echo', cycle, events), _creatorUtils.serviceOpen('echo', 10n, events),"
                  " _creatorUtils.serviceOpen('echo', deep, events),"
                  " _creatorUtils.serviceOpen('echo', {a: [1, 'x']}, events)].join()"),
            "-1,-1,-1,1");
  // A function given as arguments cannot be written. An array value is taken as the argument list
  // itself.
  eval("_creatorUtils.serviceCall(1, 'echo', [cycle], ok, err);"
       "_creatorUtils.serviceCall(1, 'echo', [10n], ok, err);"
       "_creatorUtils.serviceCall(1, 'echo', [deep], ok, err);"
       "_creatorUtils.serviceCall(1, 'echo', function () {}, ok, err);"
       "_creatorUtils.serviceCall(1, 'echo', ['a', 2], ok, err);");
  pump();
  const std::string out = GetCapturedStdout();
  ASSERT_EQ(log.configs.size(), 1u);
  EXPECT_EQ(log.configs[0], (nlohmann::json{{"a", {1, "x"}}}));
  EXPECT_THAT(log.calls, ElementsAre("echo [\"a\",2]"));
  const std::string notJson = "err string:serviceCall(echo) arguments cannot be written as JSON";
  EXPECT_THAT(takeReports(), ElementsAre(notJson, notJson, "err string:serviceCall(echo) arguments nested too deep",
                                         notJson, "ok string:\"a\""));
  // Counts occurrences of text in the captured output, restarting the search one character past
  // each match.
  auto count = [&out](const std::string& text) {
    long n = 0;
    for (auto at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
  };
  // For opens, the cycle and the BigInt each give a line carrying the TypeError, and the deep
  // value gives the depth line.
  EXPECT_EQ(count("Vantrel: serviceOpen(\"echo\") config cannot be written as JSON (TypeError: "), 2) << out;
  EXPECT_EQ(count("Vantrel: serviceOpen(\"echo\") config nested deeper than 256 levels; refused\n"), 1) << out;
  EXPECT_EQ(count("Vantrel: serviceCall(echo) arguments cannot be written as JSON (TypeError: "), 2) << out;
  // For calls, the function gives a plain refused line with no TypeError attached.
  EXPECT_EQ(count("Vantrel: serviceCall(echo) arguments cannot be written as JSON; refused\n"), 1) << out;
  EXPECT_EQ(count("Vantrel: serviceCall(echo) arguments nested deeper than 256 levels; refused\n"), 1) << out;
}

TEST_F(ServicesTest, EventsReachTheSessionsCallback) {
  eval("var s = _creatorUtils.serviceOpen('echo', '', events);"
       "_creatorUtils.serviceCall(s, 'emit', '', ok, err); test.report('returned');"
       "_creatorUtils.serviceCall(s, 'emitLater', '', ok, err);");
  // Emits on the main thread arrive before the call returns; from another thread, later.
  EXPECT_THAT(takeReports(), ElementsAre("event inside \"hi\"", "event bare", "ok string:true", "returned", "ok "));
  // Pumping lets the emit made on the other thread reach the main loop and the events callback.
  pump();
  EXPECT_THAT(takeReports(), ElementsAre("event later {\"n\":1}"));
}

TEST_F(ServicesTest, ClosedSessionsAnswerNothingMore) {
  eval("var s = _creatorUtils.serviceOpen('echo', '', events);"
       "_creatorUtils.serviceCall(s, 'hold', '', ok, err);"
       "_creatorUtils.serviceClose(s); _creatorUtils.serviceClose(s); _creatorUtils.serviceClose(99);"
       "_creatorUtils.serviceCall(s, 'echo', '[1]', ok, err); test.report('returned');");
  // The second close of the same session and the close of unknown id 99 do nothing.
  EXPECT_EQ(log.closes, 1);
  EXPECT_THAT(takeReports(), ElementsAre("err string:Service call on a closed session", "returned"));
  // The call that was waiting when its session closed settles into nothing.
  ASSERT_EQ(log.pending.size(), 1u);
  // Resolving a settle whose session has closed reports nothing, even after the main loop runs.
  log.pending[0]->resolve(nlohmann::json(1));
  pump();
  EXPECT_TRUE(takeReports().empty());
}

TEST_F(ServicesTest, ReleasingAWorldClosesOnlyItsSessions) {
  eval("var mine = _creatorUtils.serviceOpen('echo', '', events); _creatorUtils.serviceCall(mine, 'hold', '', ok, err);");
  // A project world opens its own session, then the boot world... is replaced by it.
  eval(openProjectCall("function events() { test.report('project event ' + [...arguments].join(' ')); }"
                       "var theirs = _creatorUtils.serviceOpen('echo', '', events);"));
  pump();
  // Only the project world's session, id 2, stays open. Session 1 of the replaced boot world was
  // closed, as the close count shows.
  EXPECT_EQ(engine->creatorUtilsHandler().services().openSessionIds(), std::vector<int64_t>{2});
  EXPECT_EQ(log.closes, 1);
  log.pending[0]->resolve(nlohmann::json("late"));  // for a released world: dropped
  pump();
  EXPECT_TRUE(takeReports().empty());
  // Emits go to the events callback that the project world defined.
  eval("_creatorUtils.serviceCall(theirs, 'emit', '', function () {}, function () {});");
  EXPECT_THAT(takeReports(), ElementsAre("project event inside \"hi\"", "project event bare"));
}

TEST_F(ServicesTest, RegisteringANameTwiceSaysSoAndTheLastWins) {
  CaptureStdout();
  int second = 0;
  // A second factory under the same name as SetUp's. Registration prints its line immediately.
  engine->registerService("echo", [&second](const std::optional<nlohmann::json>&, ServiceChannel) {
    ++second;
    return std::make_shared<ServiceInstance>();
  });
  EXPECT_EQ(GetCapturedStdout(),
            "Vantrel: registerService(\"echo\") replaces an existing registration \xE2\x80\x94 plugin name collision? "
            "Last one wins.\n");
  eval("_creatorUtils.serviceOpen('echo', '', events)");
  // The open reaches the last registered factory.
  EXPECT_EQ(second, 1);
}

TEST_F(ServicesTest, AFactoryThatMakesNothingUsesNoId) {
  engine->registerService("broken", [](const std::optional<nlohmann::json>&, ServiceChannel) -> std::shared_ptr<ServiceInstance> {
    return nullptr;
  });
  engine->registerService("throws", [](const std::optional<nlohmann::json>&, ServiceChannel) -> std::shared_ptr<ServiceInstance> {
    throw std::runtime_error("no camera");
  });
  CaptureStdout();
  // A null instance and a thrown exception both give -1 and use no id, so the following echo open
  // still gets 1.
  EXPECT_EQ(value("[_creatorUtils.serviceOpen('broken', '', events), _creatorUtils.serviceOpen('throws', '', events),"
                  " _creatorUtils.serviceOpen('echo', '', events)].join()"),
            "-1,-1,1");
  // The thrown exception's message is printed.
  EXPECT_NE(GetCapturedStdout().find("no camera"), std::string::npos);
}

}  // namespace
}  // namespace vantrel::testing
