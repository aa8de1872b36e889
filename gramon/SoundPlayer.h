#pragma once
// The event sounds. A player loops one sound file at a time; the program plays through Qt
// Multimedia, tests through a player that records what it was asked. SoundLoop adds what the
// monitor needs on top: the files come from the program folder, and a file that cannot be
// played, or a system without audio output, still gives an audible alarm (the desktop beep,
// once a second, for as long as the sound would loop).
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSoundEffect;
class QTimer;

namespace gramon {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Loops the file at `path` in place of what plays. False when it cannot be played.
    virtual bool playLoop(const QString &path) = 0;
    virtual void stop() = 0;
    // The desktop's beep, once.
    virtual void beep() = 0;
    // False when the system has no audio output.
    virtual bool hasOutput() = 0;
    // Told when a sound that started fails later (a file the decoder refuses).
    void setFailureHandler(std::function<void()> handler) { failure_ = std::move(handler); }

protected:
    void failed()
    {
        if (failure_)
            failure_();
    }

private:
    std::function<void()> failure_;
};

// Qt Multimedia's sound effect.
class EffectSoundPlayer final : public SoundPlayer {
public:
    EffectSoundPlayer();
    ~EffectSoundPlayer() override;
    bool playLoop(const QString &path) override;
    void stop() override;
    void beep() override;
    bool hasOutput() override;

private:
    std::unique_ptr<QSoundEffect> effect_;
    int outputs_ = -1;  // asked once
};

// Records every request as "play <file name>", "stop" or "beep".
class RecordingSoundPlayer final : public SoundPlayer {
public:
    bool playLoop(const QString &path) override;
    void stop() override { calls << QStringLiteral("stop"); }
    void beep() override { calls << QStringLiteral("beep"); }
    bool hasOutput() override { return output; }
    // Makes the sound that plays fail, as a decoder would.
    void fail() { failed(); }

    QStringList calls;
    // The file names of the play requests, in order.
    QStringList played() const;
    bool output = true;
};

class SoundLoop : public QObject {
    Q_OBJECT
public:
    // `folder` holds the sound files; `beepMs` is the period of the fallback beep.
    SoundLoop(QString folder, std::unique_ptr<SoundPlayer> player, int beepMs = 1000);
    ~SoundLoop() override;

    // Loops `fileName` of the folder in place of what plays.
    void play(const QString &fileName);
    void stop();
    bool beeping() const;
    // What loops now: the file name, or "" when nothing does.
    const QString &playing() const { return playing_; }

    SoundPlayer &player() { return *player_; }
    void setPlayer(std::unique_ptr<SoundPlayer> player);
    // Told once, the first time a sound is asked for on a system without audio output.
    void setNoOutputReport(std::function<void()> report) { noOutput_ = std::move(report); }

private:
    void startBeeping();

    QString folder_;
    std::unique_ptr<SoundPlayer> player_;
    QTimer *beep_;
    QString playing_;
    std::function<void()> noOutput_;
    bool noOutputTold_ = false;
};

// A file the players take: a RIFF WAVE file that can be read.
bool isReadableWave(const QString &path);

} // namespace gramon
