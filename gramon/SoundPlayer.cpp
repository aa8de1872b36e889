/*
 * Loops event sounds through QSoundEffect, or through a test player that records its requests, and
 * falls back to a repeating desktop beep when a sound cannot be heard. SoundLoop::play stops any
 * beep and sets playing_. It then beeps when the system has no audio output; otherwise it checks
 * the file's header and hands the file to the player. A refusal now, or a decoder error later
 * through the failure handler that setPlayer installs, starts the beep timer.
 */
#include "SoundPlayer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace gramon {

namespace {
Q_LOGGING_CATEGORY(lcSound, "varnel.monitor.sound", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on
} // namespace

// Only the first 12 bytes are read: "RIFF" at offset 0 and "WAVE" at offset 8. A file that cannot
// be opened or is shorter than 12 bytes is refused.
bool isReadableWave(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

EffectSoundPlayer::EffectSoundPlayer() = default;
EffectSoundPlayer::~EffectSoundPlayer() = default;

bool EffectSoundPlayer::playLoop(const QString &path)
{
    if (!effect_) {
        effect_ = std::make_unique<QSoundEffect>();
        QObject::connect(effect_.get(), &QSoundEffect::statusChanged, effect_.get(), [this] {
            if (effect_->status() == QSoundEffect::Error) {
                qCWarning(lcSound) << "sound failed:" << effect_->source();
                failed();
            }
        });
    }
    effect_->stop();
    effect_->setSource(QUrl::fromLocalFile(path));
    effect_->setLoopCount(QSoundEffect::Infinite);
    effect_->play();
    // An error seen straight away counts as a refusal; one that comes later reaches the failure
    // handler through statusChanged.
    return effect_->status() != QSoundEffect::Error;
}

void EffectSoundPlayer::stop()
{
    if (effect_)
        effect_->stop();
}

void EffectSoundPlayer::beep()
{
    QApplication::beep();
}

bool EffectSoundPlayer::hasOutput()
{
    // The devices are counted on the first call only, so a device plugged in later is not seen.
    if (outputs_ < 0)
        outputs_ = int(QMediaDevices::audioOutputs().size());
    return outputs_ > 0;
}

bool RecordingSoundPlayer::playLoop(const QString &path)
{
    calls << QStringLiteral("play ") + QFileInfo(path).fileName();
    return true;
}

QStringList RecordingSoundPlayer::played() const
{
    // Keeps only play requests, without their 5-character prefix: "play fire.wav" gives
    // "fire.wav", while "stop" and "beep" are skipped.
    QStringList out;
    for (const QString &c : calls)
        if (c.startsWith(QLatin1String("play ")))
            out << c.mid(5);
    return out;
}

SoundLoop::SoundLoop(QString folder, std::unique_ptr<SoundPlayer> player, int beepMs)
    : folder_(std::move(folder)), beep_(new QTimer(this))
{
    beep_->setObjectName(QStringLiteral("beep"));
    beep_->setInterval(beepMs);
    // player_ is read at each timeout, so the beep goes through whichever player is current.
    connect(beep_, &QTimer::timeout, this, [this] { player_->beep(); });
    setPlayer(std::move(player));
}

SoundLoop::~SoundLoop() = default;

void SoundLoop::setPlayer(std::unique_ptr<SoundPlayer> player)
{
    if (player_)
        player_->stop();
    beep_->stop();
    playing_.clear();
    player_ = std::move(player);
    // Once stop() or setPlayer has cleared playing_, a late failure starts no beep.
    player_->setFailureHandler([this] {
        if (!playing_.isEmpty())
            startBeeping();
    });
}

void SoundLoop::play(const QString &fileName)
{
    beep_->stop();
    playing_ = fileName;
    if (!player_->hasOutput()) {
        // The flag is set only when a report exists, so a report installed later still fires once.
        if (!noOutputTold_ && noOutput_) {
            noOutputTold_ = true;
            noOutput_();
        }
        startBeeping();
        return;
    }
    const QString path = folder_ + QLatin1Char('/') + fileName;
    // A bad header skips playLoop, and stop() then silences the previous file.
    if (!isReadableWave(path) || !player_->playLoop(path)) {
        qCWarning(lcSound) << "cannot play" << path << "- beeping instead";
        player_->stop();
        startBeeping();
    }
}

void SoundLoop::stop()
{
    beep_->stop();
    playing_.clear();
    player_->stop();
}

bool SoundLoop::beeping() const
{
    return beep_->isActive();
}

void SoundLoop::startBeeping()
{
    // Beeps at once, because the timer's first timeout comes only after beepMs.
    player_->beep();
    beep_->start();
}

} // namespace gramon
