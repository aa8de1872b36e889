/*
 * Declares the two pages, the sheet that joins them to a CDocSummary, and WidgetDocumentPrompts,
 * which answers the document's requests with dialogs. Each page holds its values in public QString
 * fields that the sheet fills before showing and reads after OK. The controls are touched only
 * inside loadData and saveData.
 */
#pragma once
// The "Document Properties" sheet: the Summary page (dialog 104), whose six fields OK writes
// back, and the Statistics page (dialog 105), which only shows.
#include "DocSummary.h"
#include "DrawDoc.h"
#include "PropertySheet.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace ledrix {

inline constexpr int kDlgSummary = 104;
inline constexpr int kDlgStatistics = 105;
// Control ids start at 105, the same number as kDlgStatistics; the two serve as object names of
// different widgets.
inline constexpr int kIdcAuthor = 105;
inline constexpr int kIdcKeywords = 106;
inline constexpr int kIdcComments = 107;
inline constexpr int kIdcTitle = 108;
inline constexpr int kIdcSubject = 109;
inline constexpr int kIdcTemplate = 110;
inline constexpr int kIdcLastAuthor = 111;
inline constexpr int kIdcRevision = 112;
inline constexpr int kIdcEditTime = 113;
inline constexpr int kIdcLastPrinted = 114;
inline constexpr int kIdcCreated = 115;
inline constexpr int kIdcLastSaved = 116;
inline constexpr int kIdcPages = 117;
inline constexpr int kIdcWords = 118;
inline constexpr int kIdcCharacters = 119;
inline constexpr int kIdcAppName = 120;
inline constexpr int kIdcSecurity = 122;

class CSummPage : public PropertyPage {
    Q_OBJECT
public:
    explicit CSummPage(QWidget *parent = nullptr);

    // appName is only shown; the other six are read back by saveData.
    QString author, keywords, comments, title, subject, templateName, appName;

    void loadData() override;
    bool saveData() override;

private:
    QLineEdit *author_, *keywords_, *title_, *subject_, *template_;
    QPlainTextEdit *comments_;
    QLabel *appName_;
};

class CStatPage : public PropertyPage {
    Q_OBJECT
public:
    explicit CStatPage(QWidget *parent = nullptr);

    // The sheet sets these as text, and the page shows them unchanged.
    QString lastAuthor, revision, editTime, lastPrinted, created, lastSaved, pages, words,
        characters, security;

    void loadData() override;
    // Nothing on this page can be edited, so saving always succeeds.
    bool saveData() override { return true; }

private:
    QList<QLabel *> values_;
};

class CDocPropertiesSheet : public PropertySheet {
    Q_OBJECT
public:
    // Filled from `summary`; accept() writes the Summary page's six fields back into it.
    CDocPropertiesSheet(CDocSummary &summary, QWidget *parent = nullptr);
    void accept() override;

    CSummPage *summaryPage() const { return summ_; }
    CStatPage *statisticsPage() const { return stat_; }

private:
    // Held by reference, so the summary must outlive the sheet.
    CDocSummary &summary_;
    CSummPage *summ_;
    CStatPage *stat_;
};

// The document's questions as dialogs over `owner`.
class WidgetDocumentPrompts : public DocumentPrompts {
public:
    explicit WidgetDocumentPrompts(QWidget *owner = nullptr) : owner_(owner) {}
    void showMessage(int textId) override;
    void showText(int textId, const QString &shown) override;
    std::optional<Colorref> chooseColour(Colorref initial) override;
    bool editSummary(CDocSummary &summary) override;

private:
    // May be null, in which case the dialogs have no parent.
    QWidget *owner_;
};

} // namespace ledrix
