// Web addresses, phone numbers, the order of mixed finds and a big input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Finders.h"

namespace harvest {
namespace {

std::vector<Sighting> findIn(const std::string& text, FinderOptions options = {}) {
    Finders finders(std::move(options));
    TextPiece piece;
    piece.text = text;
    std::vector<Sighting> out;
    finders.find(piece, out);
    return out;
}

std::vector<std::string> addressesOf(const std::vector<Sighting>& sightings, FindKind what) {
    std::vector<std::string> out;
    for (const Sighting& s : sightings) {
        if (s.what == what) {
            out.push_back(s.address);
        }
    }
    return out;
}

TEST(WebAddressFinder, NormalisesAndTrims) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"see HTTP://WWW.Riverside.ORG", {"http://www.riverside.org/"}},
        {"https://riverside.org:443/a/B?x=1#top", {"https://riverside.org/a/B?x=1"}},
        {"http://riverside.org:80", {"http://riverside.org/"}},
        {"http://riverside.org:8080/a", {"http://riverside.org:8080/a"}},
        {"https://riverside.org:80/", {"https://riverside.org:80/"}},
        {"(see https://riverside.org/a).", {"https://riverside.org/a"}},
        {"https://en.wikipedia.org/wiki/Tree_(graph), and",
         {"https://en.wikipedia.org/wiki/Tree_(graph)"}},
        {"[https://riverside.org/a]", {"https://riverside.org/a"}},
        {"https://riverside.org?q=1", {"https://riverside.org/?q=1"}},
        {"<a href=\"https://riverside.org/p\">", {"https://riverside.org/p"}},
        {"'http://riverside.org/it's'", {"http://riverside.org/it's"}},
        {"https://xn--bcher-kva.de/ and https://BÜCHER.de/",
         {"https://bücher.de/", "https://bücher.de/"}},
        {"https://user:secret@riverside.org/a", {"https://riverside.org/a"}},
        {"http://riverside.org/a http://riverside.org/b",
         {"http://riverside.org/a", "http://riverside.org/b"}},
        {"http://localhost:8080/ http://127.0.0.1/ https://logo.png/ http://[::1]/", {}},
        {"ftp://riverside.org/ mailto:ann@riverside.org http:// https://", {}},
        {"xhttp://riverside.org/", {}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(addressesOf(findIn(text), FindKind::Web), expected) << text;
    }
}

TEST(WebAddressFinder, DescribesTheHost) {
    const std::vector<Sighting> found = findIn("https://www.example.com/about");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, "web");
    EXPECT_EQ(found[0].domain, "www.example.com");
    EXPECT_TRUE(found[0].reserved);
    EXPECT_EQ(found[0].offset, 0);

    FinderOptions off;
    off.webAddresses = false;
    EXPECT_TRUE(findIn("https://www.riverside.org/", off).empty());
}

TEST(PhoneFinder, ReadsNumbersAsTheRegionDials) {
    const std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> cases = {
        {"GB", "Call 020 7946 0958 or +44 20 7946 0959.", {"+442079460958", "+442079460959"}},
        {"US", "Call (201) 555-0123 or +1 212-555-0199 now", {"+12015550123", "+12125550199"}},
        {"US", "version 1.2.3, 2024-01-02, 12345", {}},
        {"", "Call 020 7946 0958", {}},
    };
    for (const auto& [region, text, expected] : cases) {
        FinderOptions options;
        options.phoneRegion = region;
        const std::vector<Sighting> found = findIn(text, options);
        EXPECT_EQ(addressesOf(found, FindKind::Phone), expected) << region << ": " << text;
        for (const Sighting& s : found) {
            EXPECT_EQ(s.kind, "phone");
            EXPECT_EQ(s.domain, "");
        }
    }
}

TEST(Finders, HandsOnFindsInTheOrderOfTheText) {
    FinderOptions options;
    options.phoneRegion = "GB";
    const std::string text =
        "Phone 020 7946 0958\nsite https://riverside.org/ mail ann@riverside.org "
        "<mailto:bob@riverside.org>";
    const std::vector<Sighting> found = findIn(text, options);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].what, FindKind::Phone);
    EXPECT_EQ(found[1].what, FindKind::Web);
    EXPECT_EQ(found[2].address, "ann@riverside.org");
    EXPECT_EQ(found[3].address, "bob@riverside.org");
    for (std::size_t i = 1; i < found.size(); ++i) {
        EXPECT_LT(found[i - 1].offset, found[i].offset);
        EXPECT_EQ(found[i].line, 2);
    }
    EXPECT_EQ(found[3].offset, static_cast<std::int64_t>(text.find("bob@")));
}

// Many candidates and long runs that a careless scanner would read again and
// again from each trigger.
TEST(Finders, StaysLinearOnBigInputs) {
    std::string text;
    const std::string mixed =
        "ann@riverside.org logo@2x.png x@1.2.3 a&#64;b.org c%40d.org e [at] f [dot] org "
        "g at h dot org mailto:i@j.org?cc=k@l.org http://m.org/n?o=p (q) [r] {s} 50% & : @\n";
    while (text.size() < (2u << 20)) {
        text += mixed;
    }
    const std::size_t runs = 100000;
    for (const char* run : {"@", "a", "a.", "mailto:", "mailto:?x&", "http://", "http://a.", "((((",
                            " at ", "&#", "%4"}) {
        for (std::size_t i = 0; i < runs; ++i) {
            text += run;
        }
        text += '\n';
    }
    const std::vector<Sighting> found = findIn(text);
    const std::size_t copies = (2u << 20) / mixed.size() + 1;
    // ann, a, c, e, g, i, k per line, and the web address.
    EXPECT_EQ(found.size(), copies * 8);
}

}  // namespace
}  // namespace harvest
