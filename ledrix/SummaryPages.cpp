/*
 * Builds the two pages of the document properties sheet and the widget-based prompts the document
 * uses. The sheet copies a CDocSummary's values into the pages' public strings, and each page
 * moves its strings into controls on the first show. After OK, only the Summary page's editable
 * strings are written back to the summary. The prompts wrap message boxes, a colour dialog and
 * this sheet, all parented to the owner widget.
 */
#include "SummaryPages.h"

#include "LedrixTexts.h"
#include "MessageBoxes.h"

#include <QColorDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace ledrix {

namespace {

// The object name is built from the text id, so id 300 gives "label300" and each row label can be
// found by name.
QLabel *rowLabel(int textId, QWidget *parent)
{
    auto *label = new QLabel(text(textId), parent);
    label->setObjectName(QStringLiteral("label%1").arg(textId));
    return label;
}

QLineEdit *edit(int id, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QString::number(id));
    field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 40);
    return field;
}

// A read-only value shown as mouse-selectable text, about 30 average characters wide.
QLabel *staticText(int id, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::number(id));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 30);
    return label;
}

} // namespace

CSummPage::CSummPage(QWidget *parent) : PropertyPage(kDlgSummary, kStrSummary, parent)
{
    auto *form = new QFormLayout(this);
    appName_ = staticText(kIdcAppName, this);
    author_ = edit(kIdcAuthor, this);
    keywords_ = edit(kIdcKeywords, this);
    comments_ = new QPlainTextEdit(this);
    comments_->setObjectName(QString::number(kIdcComments));
    comments_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The height is fixed at four lines of spacing plus 8 pixels, with the vertical scroll bar
    // always shown for longer comments.
    comments_->setFixedHeight(comments_->fontMetrics().lineSpacing() * 4 + 8);
    title_ = edit(kIdcTitle, this);
    subject_ = edit(kIdcSubject, this);
    template_ = edit(kIdcTemplate, this);
    // The order must match the label texts: row i takes text kStrSummaryLabels + i, so appName
    // gets the first label and the template field the seventh.
    const QList<QWidget *> fields{appName_, author_, keywords_, comments_, title_, subject_, template_};
    for (int i = 0; i < fields.size(); ++i) {
        QLabel *label = rowLabel(kStrSummaryLabels + i, this);
        label->setBuddy(fields[i]);
        form->addRow(label, fields[i]);
    }
}

void CSummPage::loadData()
{
    appName_->setText(appName);
    author_->setText(author);
    keywords_->setText(keywords);
    comments_->setPlainText(comments);
    title_->setText(title);
    subject_->setText(subject);
    template_->setText(templateName);
}

bool CSummPage::saveData()
{
    // appName is not read back because its control is a label. Nothing is checked here, so saving
    // always succeeds.
    author = author_->text();
    keywords = keywords_->text();
    comments = comments_->toPlainText();
    title = title_->text();
    subject = subject_->text();
    templateName = template_->text();
    return true;
}

CStatPage::CStatPage(QWidget *parent) : PropertyPage(kDlgStatistics, kStrStatistics, parent)
{
    auto *form = new QFormLayout(this);
    // Row i takes text kStrStatisticsLabels + i, and loadData fills values_ in this same order
    // from its texts array, so the three lists must stay aligned.
    const int ids[] = {kIdcLastAuthor, kIdcRevision, kIdcEditTime, kIdcLastPrinted, kIdcCreated,
                       kIdcLastSaved, kIdcPages, kIdcWords, kIdcCharacters, kIdcSecurity};
    for (int i = 0; i < int(std::size(ids)); ++i) {
        QLabel *value = staticText(ids[i], this);
        values_.append(value);
        form->addRow(rowLabel(kStrStatisticsLabels + i, this), value);
    }
}

void CStatPage::loadData()
{
    const QString texts[] = {lastAuthor, revision, editTime, lastPrinted, created, lastSaved,
                             pages, words, characters, security};
    for (int i = 0; i < values_.size(); ++i)
        values_[i]->setText(texts[i]);
}

CDocPropertiesSheet::CDocPropertiesSheet(CDocSummary &summary, QWidget *parent)
    : PropertySheet(text(kStrDocProperties), parent), summary_(summary)
{
    setObjectName(QStringLiteral("documentProperties"));
    summ_ = new CSummPage(this);
    summ_->author = summary.author();
    summ_->keywords = summary.keywords();
    summ_->subject = summary.subject();
    summ_->comments = summary.comments();
    summ_->templateName = summary.templateName();
    summ_->title = summary.title();
    summ_->appName = summary.appName();
    // The Statistics page gets display copies only; none of them are written back.
    stat_ = new CStatPage(this);
    stat_->lastAuthor = summary.lastAuthor();
    stat_->revision = summary.revisionNumber();
    stat_->editTime = summary.editTime();
    stat_->lastPrinted = summary.lastPrinted();
    stat_->created = summary.created();
    stat_->lastSaved = summary.lastSaved();
    stat_->pages = summary.pageCount();
    stat_->words = summary.wordCount();
    stat_->characters = summary.charCount();
    stat_->security = summary.security();
    addPage(summ_);
    addPage(stat_);
}

void CDocPropertiesSheet::accept()
{
    // The base accept saves each page and closes only when all of them succeed; result() then
    // tells whether to write back, so a refusing page leaves the summary unchanged.
    PropertySheet::accept();
    if (result() != QDialog::Accepted)
        return;
    summary_.setAuthor(summ_->author);
    summary_.setKeywords(summ_->keywords);
    summary_.setSubject(summ_->subject);
    summary_.setComments(summ_->comments);
    summary_.setTemplateName(summ_->templateName);
    summary_.setTitle(summ_->title);
}

void WidgetDocumentPrompts::showMessage(int textId)
{
    ledrix::showMessage(owner_, textId);
}

void WidgetDocumentPrompts::showText(int textId, const QString &shown)
{
    ledrix::showText(owner_, textId, shown);
}

std::optional<Colorref> WidgetDocumentPrompts::chooseColour(Colorref initial)
{
    // A cancelled colour dialog returns an invalid colour, which becomes nullopt.
    const QColor colour = QColorDialog::getColor(toQColor(initial), owner_);
    if (!colour.isValid())
        return std::nullopt;
    return fromQColor(colour);
}

bool WidgetDocumentPrompts::editSummary(CDocSummary &summary)
{
    // The sheet writes its fields into summary itself on OK; the return value only reports whether
    // it was accepted.
    CDocPropertiesSheet sheet(summary, owner_);
    return sheet.exec() == QDialog::Accepted;
}

} // namespace ledrix
