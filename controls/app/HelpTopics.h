#pragma once

#include <QList>
#include <QString>

// The help topics are written from the README, so that the two never say different things: a
// chapter ("## …") whose first line is the marker "<!-- 帮助主题：标题 -->" becomes the topic of
// that title, with the chapter's text. The topic's title is the name of its file in the help
// folder, so it names the windows the chapter is about: context help finds a topic by a word of
// its title (the caption of the window in which it was asked for).
struct QoHelpTopic {
    QString title;
    QString heading;
    QString markdown;
};

// The topics of a README text, in the order of their chapters.
QList<QoHelpTopic> ReadHelpTopics(const QString& readme);

// Writes every topic of the README file as "<title>.html" into the folder, which is made when
// missing; HTML files of topics no longer in the README are removed. The number of topics
// written, or -1 with the reason.
int WriteHelpTopics(const QString& readmePath, const QString& folder, QString* error = nullptr);
