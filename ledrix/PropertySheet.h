#pragma once
// A property sheet: pages on tabs, with OK and Cancel. OK moves every page's values out of its
// controls; a page whose values fail their check keeps the sheet open on that page.
#include <QDialog>
#include <QList>

class QTabWidget;

namespace ledrix {

class PropertyPage : public QWidget {
    Q_OBJECT
public:
    // `dialogId` becomes the page's object name, `captionId` the text of its tab.
    PropertyPage(int dialogId, int captionId, QWidget *parent = nullptr);
    int captionId() const { return captionId_; }
    // Fields to controls, when the sheet opens.
    virtual void loadData() = 0;
    // Controls to fields; false when a value fails its check (the message has been shown).
    virtual bool saveData() = 0;

private:
    int captionId_;
};

class PropertySheet : public QDialog {
    Q_OBJECT
public:
    PropertySheet(const QString &caption, QWidget *parent = nullptr);
    void addPage(PropertyPage *page);
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTabWidget *tabs_;
    QList<PropertyPage *> pages_;
    bool loaded_ = false;
};

} // namespace ledrix
