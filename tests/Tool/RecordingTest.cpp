#include <tests/Tool/Fixtures.h>
#include <tests/support/Outcome.h>
#include <tests/support/Signal.h>
#include <tool/har/Disguise.h>
#include <unistd.h>

#include <filesystem>

namespace orvo::tool {
namespace {

using test::HTTPServer;
using test::ServedAnswer;
using test::ServedRequest;

/// A file that is not there before, nor after.
struct RecordingFile {
  std::string path = testing::TempDir() + "orvo-" + std::to_string(getpid()) + ".har";

  RecordingFile() { std::filesystem::remove(path); }
  ~RecordingFile() { std::filesystem::remove(path); }
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  [[nodiscard]] std::string text() const {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
  }
  void write(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
  /// A line for each entry: its address, status and error.
  [[nodiscard]] std::string summary() const {
    std::string lines;
    const auto log = *JSONDataParser::object(Data(text())).force().object("log");
    const auto entries = log.objects("entries").value();
    for (const auto& entry : entries) {
      const auto response = *entry.object("response");
      const std::string url(*entry.object("request")->string("url"));
      lines += url.substr(url.find('/', 8)) + " " + std::to_string(*response.integer("status")) +
               " " + std::string(response.string("_error").value_or("")) + "\n";
    }
    return lines;
  }
};

ToolRun record(const RecordingFile& file, const std::string& command) {
  return runLine("orvo --record " + file.path + " " + command);
}
ToolRun replay(const RecordingFile& file, const std::string& command) {
  return runLine("orvo --replay " + file.path + " " + command);
}

/// In the place of a token of the demo service stands the word that it gets in a recording.
std::string masked(std::string text) {
  for (std::size_t at = 0; (at = text.find(kToken, at)) != std::string::npos;) {
    text.replace(at, std::min(text.find_first_of("/\"\n", at), text.size()) - at, "token-1");
  }
  return text;
}

TEST(Recording, IsReplayedToTheByte) {
  for (const std::string command :
       {"tour --json", "tour", "config --json", "guide --json", "guide --start +1h --end +90m",
        "collection everything --all --json", "lineup view-channels", "ads welcome --json",
        "stream welcome --json", "get products/welcome -i", "monitor --updates 1 --json",
        "video nobody --json"}) {
    const RecordingFile file;
    const auto recorded =
        runLine("TZ=Asia/Kolkata orvo --demo --client iPad --record " + file.path + " " + command);
    const auto replayed = replay(file, command);
    EXPECT_EQ(replayed.output, masked(recorded.output)) << command;
    EXPECT_EQ(replayed.error, recorded.error) << command;
    EXPECT_EQ(replayed.status, recorded.status) << command;
    EXPECT_EQ(file.text().find(kToken), std::string::npos) << command;
    const auto permissions = std::filesystem::status(file.path).permissions();
    EXPECT_EQ(permissions, std::filesystem::perms(0600)) << command;
  }
}

/// A service that has secrets everywhere.
class SecretiveService {
 public:
  [[nodiscard]] std::string options() const {
    const std::string host = server_.url().text().substr(7);
    return "--api http://secret-token-user:secret-token@" + host + "v3/ --resources http://" +
           host + " ";
  }

 private:
  ServedAnswer answer(const ServedRequest& request) {
    const auto& target = request.target;
    const std::string token = kToken + "/+\"=%41" + std::to_string(sessions_.load());
    if (target.starts_with("/v3/session")) {
      return {302,
              "",
              {{"Location", "/login?ticket=secret-token-1"},
               {"Set-Cookie", "sid=secret-token-2; Path=/"},
               {"X-Session", "secret-token-3"}}};
    }
    if (target.starts_with("/login")) {
      const std::string next = kToken + "/+\"=%41" + std::to_string(++sessions_);
      const auto document = Json::object({{"token", next},
                                          {"for", Json::object({{"x", next}})},
                                          {"secrets", Json::array({"secret-token-4", 1, true})}});
      return {200, document.text()};
    }
    if (target.starts_with("/v3/configuration")) return {200, configuration()};
    if (target.starts_with("/hls")) {
      return {302, "", {{"Location", "/cdn/secret-1/secret-token-5?k=secret-2&secret-token-6"}}};
    }
    if (target.starts_with("/cdn")) {
      return {
          200,
          R"({"segments": [], "beacons": [], "x": "secret-token-5", "y": "../secret-token-9/z"})"};
    }
    if (sessions_ < 2) return {401, "expired: " + request.header("Authorization")};
    if (target == "/v3/products/p") return {307, "", {{"Location", "/v3/moved?s=secret-token-7"}}};
    const std::string echo = percentEncodedQueryValue(token);
    return {200, Json::object({{"id", "p"},
                               {"title", "P"},
                               {"a", token},
                               {"b", "x" + echo + "y"},
                               {"c", replaced(percentEncodedQueryValue(echo), "%25", "%2525")},
                               {"d", "https://me:secret-token@h.example/"},
                               {"f", "https://h.example/v/secret-token-of-another/playlist.m3u8?x"},
                               {"e", "sid: secret-token-2"},
                               {"g", Json::object({{"refreshToken", "secret-token-8"}})}})
                     .text()};
  }
  [[nodiscard]] std::string configuration() const {
    return replaced(fixture("context-configuration.json"), "https://hls.example/live?q=1",
                    server_.url("/hls/").text());
  }

  std::atomic<int> sessions_ = 0;
  const HTTPServer server_{[this](const auto& request) { return answer(request); }};
};

TEST(Recording, HoldsNoSecretAndIsReplayedAllTheSame) {
  const SecretiveService service;
  const RecordingFile file;
  const auto page = record(file, service.options() + "page p --json");
  EXPECT_EQ(page.status, 0) << page.error;
  EXPECT_EQ(file.text().find(kToken), std::string::npos) << file.text();
  const std::string login = "/login?ticket=masked-",
                    session = "/v3/session?os_family=tvos&category=smart_tv 302 \n";
  const auto summary = file.summary();
  EXPECT_EQ(std::ranges::count(summary, '\n'), 8) << summary;
  EXPECT_NE(summary.find(session + login), std::string::npos) << summary;
  EXPECT_NE(summary.find("/v3/products/p 401 \n" + session), std::string::npos) << summary;
  EXPECT_NE(summary.find("/v3/products/p 307 \n/v3/moved?s=masked-"), std::string::npos) << summary;
  const auto again = replay(file, "page p --json");
  EXPECT_EQ(again.output, page.output) << again.error;

  const auto ads = record(file, service.options() + "ads v --json");
  EXPECT_EQ(file.text().find(kToken), std::string::npos) << file.text();
  EXPECT_EQ(replay(file, "ads v --json").output, ads.output);
  EXPECT_NE(file.summary().find("/playlist.json 302 \n/masked-"), std::string::npos);
  EXPECT_EQ(file.text().find("secret-"), std::string::npos) << file.text();
}

TEST(Recording, TakesAShortTokenForOneOnlyWhereTokensStand) {
  const HTTPServer server([&](const ServedRequest& request) -> ServedAnswer {
    if (request.target.starts_with("/v3/session")) return {200, R"({"token": "a+e"})"};
    if (request.target.starts_with("/v3/configuration")) {
      return {200, replaced(fixture("context-configuration.json"), "https://hls.example/live?q=1",
                            "http://" + request.header("Host") + "/hls/")};
    }
    if (request.target.starts_with("/hls")) return {200, R"({"segments": [], "beacons": []})"};
    return {200, R"({"id": "a+e", "title": "a+e", "token": "a+e"})"};
  });
  const std::string options =
      "--api " + server.url("/v3/").text() + " --resources " + server.url().text() + " ";
  for (const std::string command : {"page a+e --json", "ads a+e --json", "get a+e"}) {
    const RecordingFile file;
    const auto recorded = record(file, options + command);
    EXPECT_EQ(replay(file, command).output, recorded.output) << command;
    EXPECT_EQ(recorded.status, 0) << recorded.error;
    for (const std::string hidden :
         {R"("name":"Authorization","value":"a+e")", R"(token\": \"a+e)", R"(token\":\"a+e)"}) {
      EXPECT_EQ(file.text().find(hidden), std::string::npos) << command << hidden;
    }
  }
}

TEST(Recording, IsReplayedThoughSecretsAreOrdinaryWords) {
  const HTTPServer server([&](const ServedRequest& request) -> ServedAnswer {
    const HTTPHeaders cookies{{"Set-Cookie", "a=products; Path=/"},
                              {"Set-Cookie", "b=%2Fv3%2Fcollections"},
                              {"Set-Cookie", "c=short_description"},
                              {"Set-Cookie", "d=2026-11-24"},
                              {"Set-Cookie", "e=my-films"},
                              {"Set-Cookie", "f=12345678"},
                              {"Set-Cookie", "nameless-cookie; Path=/"}};
    if (request.target.starts_with("/v3/session")) return {200, R"({"token":"secret-token"})"};
    if (request.target.starts_with("/v3/configuration")) {
      return {200, fixture("context-configuration.json"), cookies};
    }
    return {200,
            R"({"id": "my-films", "title": "nameless-cookie", "short_description": "2026-11-24",
        "duration": 12345678, "collections": [{"id": "x", "type": "collections"}]})"};
  });
  const RecordingFile file;
  const auto recorded = record(file, "video my-films --json --api " + server.url("/v3/").text());
  const auto replayed = replay(file, "video my-films --json");
  EXPECT_EQ(recorded.status, 0) << recorded.error;
  EXPECT_EQ(file.text().find("nameless-cookie"), std::string::npos);
  EXPECT_EQ(file.text().find("12345678"), std::string::npos);
  EXPECT_EQ(JSONDataParser::object(Data(replayed.output)).force().string("shortDescription"),
            "2026-11-24")
      << replayed.error;
}

TEST(Disguise, FindsATokenInBase64AndInNames) {
  Disguise disguise;
  disguise.addToken("secret/token+1");
  for (const auto& [encoded, shown] :
       {std::pair("x=c2VjcmV0L3Rva2VuKzF4;", "x=token-1F4;"),
        std::pair("Basic dXNlY3JldC90b2tlbisxeA==", "Basic dXtoken-1eA=="),
        std::pair("dXM6c2VjcmV0L3Rva2VuKzE_Pz4=", "dXM6token-1E_Pz4="),
        std::pair("dXNzZWNyZXQvdG9rZW4rMXg%3D", "dXNtoken-1Xg%3D"),
        std::pair("eD1jMlZqY21WMEwzUnZhMlZ1S3pGNDs=", "eD1token-1pGNDs=")}) {
    EXPECT_EQ(disguise.text(encoded), shown);
  }
  EXPECT_EQ(disguise.name("x-secret/token+1"), "x-token-1");
  disguise.addField("Cookie", "1234567890");
  EXPECT_EQ(disguise.address("/v/1234567890/playlist.json", false), "/v/9999999992/playlist.json");
}

TEST(Replay, NamesWhatTheFileLacks) {
  const RecordingFile file;
  (void)record(file, "--demo video welcome");
  const auto missing = replay(file, "video nobody");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.error.find(".har has no answer to GET 127.0.0.1:"), std::string::npos);
  EXPECT_NE(missing.error.find("/v3/products/nobody"), std::string::npos) << missing.error;
  const auto played = replay(file, "play welcome");
  EXPECT_EQ(played.status, 2);
  EXPECT_NE(played.error.find("orvo play needs the network"), std::string::npos);
}

TEST(Replay, RefusesWhatIsNoRecording) {
  const std::string log = R"({"log": {"entries": [)", run = R"(], "_orvo": {"api": "http://h/",
      "resources": "http://h/", "environment": "qa", "client": "iPad", "date": ")";
  const std::vector<std::pair<std::string, std::string>> files{
      {"", "the document cannot be read"},
      {"{}", "HTTP Archive.log is no object"},
      {log + "]}}", "it was not made by orvo --record"},
      {log + "{}" + run + "now\"}}}", "log.entries[0].request is no object"},
      {log + run + "\"}}}", "log._orvo does not say which run was recorded"},
      {log + replaced(run, "http://h/", "file:///etc") + "now\"}}}", "does not say which run"}};
  for (const auto& [text, fault] : files) {
    const RecordingFile file;
    file.write(text);
    const auto refused = replay(file, "video v");
    EXPECT_EQ(refused.status, 2) << text;
    EXPECT_NE(refused.error.find(fault), std::string::npos) << refused.error;
  }
  EXPECT_EQ(runLine("orvo --replay /nonexistent.har views").status, 2);
  EXPECT_EQ(runLine("orvo --replay x.har --demo views").status, 2);
  EXPECT_EQ(runLine("orvo --record x.har parse video").status, 2);
  EXPECT_EQ(runLine("orvo --demo --record /nonexistent/x.har views").status, 2);
}

TEST(Recording, TakesRegularFilesOnly) {
  const RecordingFile file;
  const std::string link = file.path + ".link";
  file.write("mine");
  for (const std::string& line :
       {"ln -s " + file.path + " " + link + "; orvo --demo --record " + link + " views",
        "orvo --demo --record " + link + "/ views",
        std::string("orvo --demo --record /dev/null views"),
        std::string("orvo --demo --record /dev/stdout views"),
        "orvo --demo --record " + std::string(256, 'x') + " views",
        "rm " + link + "; mkfifo " + link + "; orvo --replay " + link + " views"}) {
    const auto run = runLine(line);
    EXPECT_EQ(run.status, 2) << line;
    EXPECT_EQ(run.output, "") << line;
  }
  EXPECT_EQ(file.text(), "mine");
  const std::string longest(255, 'x');
  const auto run =
      runLine("cd $(mktemp -d); orvo --demo --record " + longest + " views; ls -A; rm -r $PWD");
  EXPECT_TRUE(run.output.ends_with("\n" + longest + "\n")) << run.output << run.error;
  std::filesystem::remove(link);
}

TEST(Recording, IsWrittenWhenASignalEndsTheTool) {
  const RecordingFile file;
  const std::string asked = file.path + ".asked";
  test::Signal released;
  const HTTPServer server([&](const ServedRequest& request) -> ServedAnswer {
    if (request.target.starts_with("/v3/session")) return {200, R"({"token": "secret-token"})"};
    if (request.target.starts_with("/v3/configuration"))
      return {200, fixture("context-configuration.json")};
    std::ofstream(asked) << "now" << std::endl;
    EXPECT_TRUE(released.wait());
    return {};
  });
  const std::string options = "--api " + server.url("/v3/").text() + " --resources " +
                              server.url().text() + " --trace --record " + file.path;
  const auto run = runLine("set -m; mkfifo " + asked + "; $orvo " + options +
                           " video v & read line < " + asked + "; kill -INT $!; wait $!; echo $?");
  released.tell();
  std::filesystem::remove(asked);
  EXPECT_EQ(run.output, "130\n") << run.error;
  EXPECT_NE(run.error.find("  openSession appleTV\n"), std::string::npos) << run.error;
  EXPECT_NE(run.error.find("\n  GET /v3/products/v\n"), std::string::npos) << run.error;
  EXPECT_NE(run.error.find(" ms, under way\n"), std::string::npos) << run.error;
  EXPECT_NE(file.summary().find("/v3/products/v 0 the recording ended before the answer came\n"),
            std::string::npos);
  const auto again = replay(file, "--trace video v");
  EXPECT_NE(again.error.find("the recording ended"), std::string::npos);
  EXPECT_NE(again.error.find("\n  fetchVideo v                -1, 0 B\n\n  No times: "),
            std::string::npos)
      << again.error;
}

TEST(Recording, IsWrittenWhenTheOutputCannotBe) {
  const RecordingFile file;
  EXPECT_EQ(record(file, "--demo video welcome > /dev/full").status, 1);
  EXPECT_EQ(replay(file, "video welcome").status, 0);
}

TEST(Recording, LeavesOutWhatIsTooMuch) {
  const HTTPServer server([&](const ServedRequest& request) -> ServedAnswer {
    if (request.target.starts_with("/v3/session")) return {200, R"({"token": "secret-token"})"};
    if (request.target.starts_with("/v3/configuration"))
      return {200, fixture("context-configuration.json")};
    return {404, std::string(10'000'000, 'x')};
  });
  const RecordingFile file;
  const auto run = record(file, "--api " + server.url("/v3/").text() + " --resources " +
                                    server.url().text() + " show p --json");
  EXPECT_NE(run.error.find(".har was full: it lacks 1 answer\"}\n"), std::string::npos)
      << run.error;
  EXPECT_LT(file.text().size(), 32'000'000U);
  EXPECT_NE(run.error.find("{\"report\":\""), std::string::npos) << run.error;
  const auto again = replay(file, "show p");
  EXPECT_NE(again.error.find("the archive lacks its body"), std::string::npos) << again.error;
}

}  // namespace
}  // namespace orvo::tool
