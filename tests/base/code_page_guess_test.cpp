// The code page found from the text: sentences of each language, stored in each code page its
// writers use, must read right in the code page guessed.
#include "engine/base/code_page_guess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/code_page.h"

namespace vx {
namespace {

struct Sample {
  const char* language;
  const char* text;  // UTF-8; each line one value
  std::vector<const char*> code_pages;
};

const Sample samples[] = {
    {"German",
     "Müller\nJürgen\nSchloßstraße 5\nBäckerei Köhler\nÜberweisung\nGrößenänderung\nMünchen\nDüsseldorf",
     {"CP1252", "CP850", "CP437", "CP1250", "CP852", "UTF-8"}},
    {"German in capitals", "MÜLLER\nJÜRGEN\nKÖHLER\nBÄCKEREI\nÖSTERREICH", {"CP850", "CP437", "CP1252"}},
    {"French",
     "Hélène Dupré\nrue de la Forêt\nChâteau-Thierry\nélève\ngarçon\noù\ndéjà\nNoël\nCrème brûlée",
     {"CP1252", "CP850", "CP437", "UTF-8"}},
    {"Spanish",
     "José Núñez\nPeñalolén\nAvenida Córdoba\naño\nniño\ninformación\nMéxico",
     {"CP1252", "CP850"}},
    {"Polish",
     "Zażółć gęślą jaźń\nŁódź\nWrocław\nGdańsk\nKraków\nŻywiec\nulica Świętokrzyska\nPoznań",
     {"CP1250", "CP852", "UTF-8"}},
    {"Czech",
     "Příliš žluťoučký kůň\núpěl ďábelské ódy\nPlzeň\nČeské Budějovice\nÚstí nad Labem",
     {"CP1250", "CP852"}},
    {"Russian",
     "Иванов Пётр Сергеевич\nулица Ленина\nМосква\nСанкт-Петербург\nНовосибирск\nЕкатеринбург",
     {"CP1251", "CP866", "KOI8-R", "UTF-8"}},
    {"Turkish", "Şükrü Öztürk\nİstanbul\nÇağlayan\nGümüşhane\nAğrı\nIğdır\nEskişehir", {"CP1254", "CP857"}},
    {"Greek", "Γιώργος Παπαδόπουλος\nοδός Αθηνάς\nΘεσσαλονίκη\nΗράκλειο\nΠάτρα", {"CP1253", "UTF-8"}},
    {"Hebrew", "שלום עליכם\nירושלים\nתל אביב\nחיפה\nבאר שבע", {"CP1255", "UTF-8"}},
    {"Danish", "Søren Ærø\nÅbenrå\nFåborg\nNæstved\nHelsingør", {"CP865", "CP850", "CP1252"}},
    {"Icelandic", "Þórður Guðmundsson\nReykjavík\nAkureyri\nÍsafjörður\nEgilsstaðir", {"CP861", "CP1252"}},
    {"Lithuanian", "Šiaulių gatvė\nKlaipėda\nPanevėžys\nMarijampolė\nUtena\nŽvėrynas", {"CP1257"}},
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// Every sample reads right in the code page guessed: the one it was stored in, or one that
// reads its bytes the same (German is the same in 1250 and 1252, French in 437 and 850). When
// the guess is not the very code page, the one it was stored in is the next most likely or
// reads the same.
TEST(CodePageGuessing, EverySampleReadsRightInTheCodePageGuessed) {
  int cases = 0, exact = 0;
  for (const Sample& sample : samples) {
    for (const char* stored_in : sample.code_pages) {
      std::optional<CodePage> truth = CodePage::open(stored_in);
      ASSERT_TRUE(truth.has_value()) << stored_in;
      CodePageGuess guess;
      std::vector<std::string> values;
      for (const std::string& line : lines(sample.text)) {
        std::optional<std::string> stored = truth->from_utf8(line);
        ASSERT_TRUE(stored.has_value()) << sample.language << " in " << stored_in << ": " << line;
        values.push_back(*stored);
        guess.add_text(*stored);
      }
      const std::vector<CodePageGuess::Likely> ranked = guess.ranked();
      ASSERT_GE(ranked.size(), 2u);
      std::optional<CodePage> chosen = CodePage::open(ranked[0].name);
      ASSERT_TRUE(chosen.has_value()) << ranked[0].name;
      for (const std::string& value : values)
        EXPECT_EQ(chosen->to_utf8(value), truth->to_utf8(value))
            << sample.language << " stored in " << stored_in << " was guessed " << ranked[0].name << ", then "
            << ranked[1].name;
      ++cases;
      if (ranked[0].name == stored_in)
        ++exact;
      else
        std::printf("%s stored in %s reads the same in %s\n", sample.language, stored_in,
                    ranked[0].name.c_str());
    }
  }
  std::printf("%d of %d samples guessed exactly\n", exact, cases);
}

TEST(CodePageGuessing, TextWithoutBytesAbove127TellsNothing) {
  CodePageGuess guess;
  guess.add_text("Smith, John");
  guess.add_text("12 Main Street");
  EXPECT_FALSE(guess.has_high_bytes());
  EXPECT_TRUE(guess.ranked().empty());
}

// UTF-8 is taken only when every byte above 127 is part of a well-made sequence; one cut off by
// the end of a fixed-width value still is.
TEST(CodePageGuessing, Utf8OnlyWhenEverySequenceIsWellMade) {
  const struct {
    std::vector<const char*> values;
    bool utf8;
  } cases[] = {
      {{"M\xC3\xBCller", "J\xC3\xBCrgen"}, true},
      {{"M\xC3\xBCller", "Stra\xC3"}, true},    // cut by the field's end
      {{"M\xC3\xBCller", "K\xF6hler"}, false},  // one Latin-1 byte among them
      {{"\xC3\xBC", "\x80"}, false},            // a continuation byte alone
      {{"\xE2\x82\xAC 5", "\xC0\xAF"}, false},  // an overlong form
  };
  for (const auto& c : cases) {
    CodePageGuess guess;
    for (const char* value : c.values) guess.add_text(value);
    const std::vector<CodePageGuess::Likely> ranked = guess.ranked();
    ASSERT_FALSE(ranked.empty());
    EXPECT_EQ(ranked[0].name == "UTF-8", c.utf8) << c.values[1];
  }
}

}  // namespace
}  // namespace vx
