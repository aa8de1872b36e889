#include "LedrixTexts.h"

#include <QHash>

namespace ledrix {

namespace {

struct NumberedText {
    int id;
    const char *text;
};

constexpr NumberedText kEnglish[] = {
    {kStrAppName, "Plan Editor"},
    {kStrProperties, "Properties"},
    {kStrUnnamed, "Unnamed"},
    {kStrSummary, "Summary"},
    {kStrSummaryLabels + 0, "Application:"},
    {kStrSummaryLabels + 1, "Author:"},
    {kStrSummaryLabels + 2, "Keywords:"},
    {kStrSummaryLabels + 3, "Comments:"},
    {kStrSummaryLabels + 4, "Title:"},
    {kStrSummaryLabels + 5, "Subject:"},
    {kStrSummaryLabels + 6, "Template:"},
    {kStrStatistics, "Statistics"},
    {kStrStatisticsLabels + 0, "Last edited by:"},
    {kStrStatisticsLabels + 1, "Revision Number:"},
    {kStrStatisticsLabels + 2, "Total edit time:"},
    {kStrStatisticsLabels + 3, "Last printed:"},
    {kStrStatisticsLabels + 4, "Created:"},
    {kStrStatisticsLabels + 5, "Last Capture"},
    {kStrStatisticsLabels + 6, "# Pages:"},
    {kStrStatisticsLabels + 7, "# words:"},
    {kStrStatisticsLabels + 8, "# characters:"},
    {kStrStatisticsLabels + 9, "Security level:"},
    {kStrFailedToOpen, "Failed to open document."},
    {kStrFailedToSave, "Failed to save document."},
    {kStrForeignObject, "Object of another program"},
    {kStrDocProperties, "Document Properties"},
    {kStrGeneral, "General"},
    {kStrExternalLine, "External line"},
    {kStrWidth, "Width:"},
    {kStrFill, "Fill"},
    {kStrNone, "None"},
    {kStrEnterInteger, "Please enter an integer."},
    {kStrEnterUnsigned, "Please enter a positive integer."},
    {kStrEnterIntRange, "Please enter an integer between %1 and %2."},
    {kStrEnterMaxChars, "Please enter no more than %1 characters."},
    {kStrFontTitle, "Font"},
    {kStrFontFace, "&Font:"},
    {kStrFontStyle, "Font st&yle:"},
    {kStrFontSize, "&Size:"},
    {kStrFontEffects, "Effects"},
    {kStrFontStrikeOut, "Stri&keout"},
    {kStrFontUnderline, "&Underline"},
    {kStrFontColour, "&Colour:"},
    {kStrFontSample, "Sample"},
    {kStrFontSampleText, "AaBbYyZz"},
    {kStrStyleRegular + 0, "Regular"},
    {kStrStyleRegular + 1, "Italic"},
    {kStrStyleRegular + 2, "Bold"},
    {kStrStyleRegular + 3, "Bold Italic"},
    {kStrColourFirst + 0, "Black"},
    {kStrColourFirst + 1, "Maroon"},
    {kStrColourFirst + 2, "Green"},
    {kStrColourFirst + 3, "Olive"},
    {kStrColourFirst + 4, "Navy"},
    {kStrColourFirst + 5, "Purple"},
    {kStrColourFirst + 6, "Teal"},
    {kStrColourFirst + 7, "Grey"},
    {kStrColourFirst + 8, "Silver"},
    {kStrColourFirst + 9, "Red"},
    {kStrColourFirst + 10, "Lime"},
    {kStrColourFirst + 11, "Yellow"},
    {kStrColourFirst + 12, "Blue"},
    {kStrColourFirst + 13, "Fuchsia"},
    {kStrColourFirst + 14, "Aqua"},
    {kStrColourFirst + 15, "White"},
};

LanguageLookup &languageLookup()
{
    static LanguageLookup lookup;
    return lookup;
}

} // namespace

std::optional<QString> englishText(int id)
{
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        for (const NumberedText &e : kEnglish)
            t.insert(e.id, QString::fromUtf8(e.text));
        return t;
    }();
    const auto it = table.constFind(id);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

QString text(int id)
{
    if (const LanguageLookup &lookup = languageLookup()) {
        if (std::optional<QString> t = lookup(id))
            return *t;
    }
    return englishText(id).value_or(QString());
}

void setLanguageLookup(LanguageLookup lookup)
{
    languageLookup() = std::move(lookup);
}

} // namespace ledrix
