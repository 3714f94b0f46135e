// Suffix matching against a plug-in's filter, and the file-dialog filter built over all readers or
// writers.

#include "ModelTestSupport.h"

#include "LogCapture.h"

namespace {

using ModelTest::ModelFixture;

// Checks how a file suffix is matched against a plug-in's filter text, and how the filters of many
// plug-ins are merged into one file-dialog filter. The tests give the reader plug-ins early() and
// late() their filter texts and then call the static functions of IFileIO. A filter stays on its
// plug-in until it is set again, so a test sets the ones it depends on first. The suffix tests at
// the end need no model.
class FileFilter : public ModelFixture
{
protected:
    bool matches(const std::string& filter, const std::string& suffix)
    {
        // The filter has to be in place before the match, which reads it from the plug-in and not
        // from an argument.
        early()->setFilter(filter);
        return IFileIO::matchesFilter(dynamic_cast<IFileIO*>(early()), suffix);
    }
};

TEST_F(FileFilter, MatchesPatternsOfEveryEntry)
{
    struct Case
    {
        const char* filter;
        const char* suffix;
        bool matches;
    };
    // A filter splits at ";;" into entries and an entry's list at ";" into patterns, so "bb" is
    // found as the second pattern of the second entry. A pattern must fit as a whole: "os" does
    // not match "*.osb", while an empty suffix matches "*.".
    const Case cases[] = {
        {"Scene (*.osb)", "osb", true},
        {"Scene (*.OSB)", "osb", true},  // patterns compare lower-cased
        {"Scene (*.osb)", "OSB", false}, // the suffix is taken as given
        {"A (*.a);;B (*.b;*.bb)", "bb", true},
        {"B (*.b *.bb)", "bb", false}, // patterns separated by blanks match nothing
        {"B (*.b *.bb)", "b", false},
        {"Scene (*.osb)", "os", false},
        {"Nothing (*.)", "", true},
        {"Scene (*.osb)", "", false},
        {"", "osb", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches(c.filter, c.suffix), c.matches) << c.filter << " / " << c.suffix;
}

TEST_F(FileFilter, EntriesWithoutPatternListAreLoggedAndSkipped)
{
    VyrTest::LogCapture log;
    // The first entry has no parentheses and the second has them the wrong way round; the search
    // still goes on to the third.
    EXPECT_TRUE(matches("Broken *.a;;Reversed )*.b(;;Good (*.c)", "c"));
    EXPECT_TRUE(log.contains("invalid filter string Broken *.a\n"));
    EXPECT_TRUE(log.contains("invalid filter string Reversed )*.b(\n"));
    EXPECT_EQ(log.count("invalid filter string"), 2u);
    EXPECT_FALSE(matches("Broken *.a", "a"));
}

TEST_F(FileFilter, ReaderFilterSortsAndCollectsPatterns)
{
    early()->setFilter("B (*.b)");
    late()->setFilter("A (*.a);;C (*.c)");
    std::string selected = "stale";
    // Entries are sorted by their text, so "A" of late() comes before "B" of early(). The
    // collected patterns keep the order of the plug-ins instead, which puts "*.b" first.
    EXPECT_EQ(IFileIO::createReaderFilter(kernel(), true, true, &selected),
              "A (*.a);;B (*.b);;C (*.c);;All Files (*.*);;All Supported Files (*.b *.a *.c)");
    EXPECT_EQ(selected, "All Supported Files (*.b *.a *.c)");
    // Without a preselect string the filter is the same.
    EXPECT_EQ(IFileIO::createReaderFilter(kernel(), true, true, nullptr),
              "A (*.a);;B (*.b);;C (*.c);;All Files (*.*);;All Supported Files (*.b *.a *.c)");
    EXPECT_EQ(IFileIO::createReaderFilter(kernel(), false, false, &selected), "A (*.a);;B (*.b);;C (*.c)");
    EXPECT_EQ(selected, "");
}

TEST_F(FileFilter, ReaderFilterDropsRepeatsAndCatchAllEntries)
{
    early()->setFilter("Any (*.*);;b (*.b)");
    late()->setFilter("b (*.b);;Both (*.b;*.x)");
    // An entry holding the whole collected pattern text ("*.b") is dropped: the repeated "b (*.b)"
    // and here also "Both (*.b;*.x)".
    EXPECT_EQ(IFileIO::createReaderFilter(kernel(), true, true, nullptr),
              "b (*.b);;All Files (*.*);;All Supported Files (*.b)");

    // Once several patterns are collected, an entry sharing only one of them is kept; capitals
    // sort first.
    early()->setFilter("a (*.a);;b (*.b)");
    // By the time this entry is looked at, the collected text is "*.a *.b", which it does not
    // contain, so it stays. Its list is added unsplit as "*.a;*.c", which is why "*.a" appears
    // twice in the result.
    late()->setFilter("B (*.a;*.c)");
    EXPECT_EQ(IFileIO::createReaderFilter(kernel(), true, true, nullptr),
              "B (*.a;*.c);;a (*.a);;b (*.b);;All Files (*.*);;All Supported Files (*.a *.b *.a;*.c)");
}

TEST_F(FileFilter, NoEntriesOfferOnlyAllFiles)
{
    early()->setFilter("");
    late()->setFilter("");
    std::string selected;
    // Without patterns there is no entry for supported files, so the preselected one falls back to
    // "All Files".
    EXPECT_EQ(IFileIO::createReaderFilter(kernel(), true, true, &selected), "All Files (*.*)");
    EXPECT_EQ(selected, "All Files (*.*)");
    EXPECT_EQ(IFileIO::createWriterFilter(kernel(), true, true, &selected),
              "Writer (*.out);;All Files (*.*);;All Supported Files (*.out)");
    EXPECT_EQ(IFileIO::createReaderFilter(nullptr, true, true, &selected), "All Files (*.*)");
}

TEST_F(FileFilter, ReadersAndWritersFoundAcrossLibraries)
{
    EXPECT_EQ(IFileIO::collectReaders(kernel()->getPluginFactory()).size(), 2u);
    EXPECT_EQ(IFileIO::collectWriters(kernel()->getPluginFactory()).size(), 1u);
    EXPECT_TRUE(IFileIO::collectReaders(nullptr).empty());
    EXPECT_EQ(model->getReaders().front(), dynamic_cast<INodeReader*>(early()));
}

TEST(FileSuffix, LastSuffixLowerCased)
{
    // The lower-cased result suits matchesFilter, which compares the suffix as given with
    // lower-cased patterns: "Model.OSB" gives "osb" and so fits "*.OSB". A dot in a directory name
    // does not count.
    EXPECT_EQ(IFileIO::fileSuffix("/data/Model.OSB"), "osb");
    EXPECT_EQ(IFileIO::fileSuffix("a.tar.gz"), "gz");
    EXPECT_EQ(IFileIO::fileSuffix("/data.d/noSuffix"), "");
    EXPECT_EQ(IFileIO::fileSuffix(""), "");
}

} // namespace
