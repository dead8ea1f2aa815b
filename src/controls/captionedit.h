#pragma once

#include <QLineEdit>

// An edit whose caption is its accessible name.
class TCaptionEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCaptionEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption) {
        m_caption = caption;
        setAccessibleName(caption);
    }

private:
    QString m_caption;
};
