#include <OrvoAPI/HTTP/HTTPHeaders.h>
#include <OrvoAPI/HTTP/URL.h>
#include <tests/support/Test.h>

namespace orvo {
namespace {

URL url(std::string_view text) { return URL::parse(text).value(); }

std::string resolved(std::string_view reference, std::string_view base) {
  const auto result = URL::parse(reference, url(base));
  return result ? result->text() : "invalid";
}

TEST(URLParse, KeepsAValidTextByteForByte) {
  for (const std::string text :
       {"HTTP://Example.COM:080/%7euser/../a//b?q=1&q#F", "relative/path", "?", "#", "/", "//h",
        "a:b", "http://[::1]/", "http://u:p@h/", "mailto:x@y", "http://h/a;b=c,d!$&'()*+"}) {
    const auto parsed = URL::parse(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->text(), text);
  }
}

TEST(URLParse, RefusesWhatTheGrammarDoesNotKnow) {
  using namespace std::string_literals;
  for (const auto& text : {""s, "a b"s, "http://h/ä"s, "%"s, "a%2"s, "a%zz"s, "http://h/a\nb"s,
                           "a\0b"s, "http://[::1/"s, "1:b"s, "http://h:x/"s, "a\\b"s, "a|b"s,
                           "<a>"s, "a#b#c"s, std::string(URL::kMaximumLength + 1, 'a')}) {
    EXPECT_FALSE(URL::parse(text)) << text.substr(0, 40);
    EXPECT_FALSE(URL::parse(text, url("http://h/"))) << text.substr(0, 40);
  }
  EXPECT_TRUE(URL::parse(std::string(URL::kMaximumLength, 'a')));
}

TEST(URLParse, TellsThePartsApart) {
  const auto full = url("https://user:pass@host.example:8443/a/b?q=1?2#frag");
  EXPECT_TRUE(full.isAbsolute());
  EXPECT_EQ(full.scheme(), "https");
  EXPECT_EQ(full.host(), "host.example");
  EXPECT_EQ(full.port(), 8443);
  EXPECT_EQ(full.path(), "/a/b");
  EXPECT_EQ(full.query(), "q=1?2");
  EXPECT_EQ(full.fragment(), "frag");
  EXPECT_EQ(full.withoutFragment().text(), "https://user:pass@host.example:8443/a/b?q=1?2");

  const auto address = url("http://[2001:db8::1]:80");
  EXPECT_EQ(address.host(), "2001:db8::1");
  EXPECT_EQ(address.port(), 80);

  const auto relative = url("a/b:c?#");
  EXPECT_FALSE(relative.isAbsolute());
  EXPECT_EQ(relative.path(), "a/b:c");
  EXPECT_EQ(relative.query(), "") << "an empty query is one";
  EXPECT_EQ(url("a").query(), std::nullopt);
  EXPECT_EQ(url("http://h:/").port(), std::nullopt);
  EXPECT_EQ(url("http://h:65536/").port(), std::nullopt);
}

TEST(URLResolve, FollowsTheStandardsExamples) {
  for (const std::string example :
       {"g:h > g:h", "./g > http://a/b/c/g", "g/ > http://a/b/c/g/", "/g > http://a/g",
        "//g > http://g", "?y > http://a/b/c/d;p?y", "#s > http://a/b/c/d;p?q#s",
        "g?y#s > http://a/b/c/g?y#s", ". > http://a/b/c/", ".. > http://a/b/", "../.. > http://a/",
        "../../../g > http://a/g", "/../g > http://a/g", "..g > http://a/b/c/..g",
        "./g/. > http://a/b/c/g/", "g/../h > http://a/b/c/h", "g;x=1/../y > http://a/b/c/y",
        "g?y/../x > http://a/b/c/g?y/../x", "http:g > http:g"}) {
    const auto arrow = example.find(" > ");
    EXPECT_EQ(resolved(example.substr(0, arrow), "http://a/b/c/d;p?q"), example.substr(arrow + 3));
  }
  EXPECT_EQ(resolved("x", "relative/base"), "invalid");
}

// What needs no parser must come out as the parser has it, which "./" calls in.
TEST(URLResolve, TakesTheShortWayToTheSameResult) {
  for (const auto* const base :
       {"https://h.example/v3/", "http://127.0.0.1:80/a/b?q", "https://h/", "https://h",
        "https://h:/a", "http://h/a/../b/c", "http://h/a//b", "http://[::1]/a/", "http://u@h/a/",
        "http://h/a/.b/", "https://h%41/a", "ftp://h/a/b"}) {
    for (const std::string reference :
         {"a", "a/b?c=d&e=%20?/", "a/", "a?", "a//b", "a/./b", "a/../b", "a/..", "a/.b", "%41/b",
          "a/b:c", "a#f", "a?#", "a;b=1/@", "a?b#c", "a/b/../../../c"}) {
      EXPECT_EQ(resolved(reference, base), resolved("./" + reference, base)) << base << reference;
    }
    EXPECT_EQ(resolved("a:b", base), "a:b");
    EXPECT_EQ(resolved("a/%4", base), "invalid");
    EXPECT_EQ(resolved("a?%4", base), "invalid");
    EXPECT_EQ(resolved(std::string(URL::kMaximumLength, 'a'), base), "invalid") << base;
  }
  const auto parts = *URL::parse("p/q?r", url("https://h.example:8/v3/x?y#z"));
  EXPECT_EQ(parts.text(), "https://h.example:8/v3/p/q?r");
  EXPECT_EQ(parts.port(), 8);
  EXPECT_EQ(parts.path(), "/v3/p/q");
  EXPECT_EQ(parts.query(), "r");
  EXPECT_EQ(parts.fragment(), std::nullopt);
}

TEST(URLResolve, CanTakeAColonForPartOfAPath) {
  const auto base = url("https://r.example/");
  EXPECT_EQ(URL::parsePath("a:b/c", base)->text(), "https://r.example/a:b/c");
  EXPECT_EQ(URL::parsePath("a/b:c", base)->text(), "https://r.example/a/b:c");
  EXPECT_EQ(URL::parsePath("/a:b", base)->text(), "https://r.example/a:b");
  EXPECT_EQ(URL::parsePath("a b:c", base), std::nullopt);
}

TEST(URLAppend, PutsExactlyOneSlashBetweenTheParts) {
  for (const std::string base : {"http://h/hls", "http://h/hls/", "http://h/hls//"}) {
    for (const std::string component : {"id/token/playlist.m3u8", "/id/token/playlist.m3u8"}) {
      EXPECT_EQ(url(base).appendingPathComponent(component).text(),
                "http://h/hls/id/token/playlist.m3u8");
    }
  }
  EXPECT_EQ(url("http://h").appendingPathComponent("a").text(), "http://h/a");
  EXPECT_EQ(url("/").appendingPathComponent("a").text(), "/a");
  EXPECT_EQ(url("http://h/x?q=/#f").appendingPathComponent("a").text(), "http://h/x/a?q=/#f");
  EXPECT_EQ(url("http://h/x?q#f").withQuery("a=b")->text(), "http://h/x?a=b#f");
}

TEST(HTTPHeaders, FindsFieldsWithoutRegardToCase) {
  HTTPHeaders headers{{"Accept", "a"}, {"X-Id", "1"}, {"accept", "b"}};
  EXPECT_EQ(headers.value("ACCEPT"), "a");
  EXPECT_EQ(headers.values("Accept"), (std::vector<std::string_view>{"a", "b"}));
  EXPECT_FALSE(headers.contains("X-I"));
  headers.set("x-id", *headers.value("ACCEPT"));
  EXPECT_EQ(headers, (HTTPHeaders{{"Accept", "a"}, {"accept", "b"}, {"x-id", "a"}}));
  headers.set("X-Id", std::string(100, 'i'));
  headers.set("x-id", *headers.value("X-Id"));
  EXPECT_EQ(headers.value("x-id"), std::string(100, 'i')) << "set from its own value";
  headers.remove("Accept");
  headers.set((*headers.begin()).name, "a");
  EXPECT_EQ(headers, (HTTPHeaders{{"x-id", "a"}}));
}

}  // namespace
}  // namespace orvo
