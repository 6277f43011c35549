#include "tools/reading_overrides.h"

namespace builder {

namespace {

using Kind = ReadingOverride::Kind;

// Each entry only where the data reads verse wrongly, with the reason. A test
// row in tst_poem_readings checks each one.
const ReadingOverride kOverrides[] = {
    // In verse 槛 is a railing (倚槛, 雕槛, 竹槛), jiàn; kǎn is a threshold,
    // which the data's own word 门槛 still reads.
    {Kind::Character, QStringLiteral("槛"), QStringLiteral("jiàn")},
    // Alone in Song verse 朝 is mostly the morning (朝云, 朝雨, 朝来, 暮宴朝欢);
    // the court and the dynasties come in words the data holds (朝廷, 南朝,
    // 六朝, 朝野) or in 朝天 below.
    {Kind::Character, QStringLiteral("朝"), QStringLiteral("zhāo")},
    // In verse 阙 is a palace gate (宫阙, 朝天阙) or a stanza (上阙), què; quē,
    // "lacking", is the data's reading.
    {Kind::Character, QStringLiteral("阙"), QStringLiteral("què")},
    // Alone in verse 应 is mostly the modal "should, surely" (应是, 也应,
    // 应念我), yīng; the answering verb, yìng, comes in words the data holds
    // (相应, 应对, 应天, 应声) or in 应和 below.
    {Kind::Character, QStringLiteral("应"), QStringLiteral("yīng")},
    // Alone 悄 is "quiet" (悄无人, 夜悄), qiǎo; qiāo belongs to the doubled
    // 悄悄, a word the data keeps.
    {Kind::Character, QStringLiteral("悄"), QStringLiteral("qiǎo")},
    // In verse 莎 is the sedge (平莎, 踏莎行), suō; the data's shā spells
    // foreign names.
    {Kind::Character, QStringLiteral("莎"), QStringLiteral("suō")},
    // An adverb (hái, "still") stands before its verb and never ends a
    // clause: a 还 that does is the verb "return" (雁已还, 常带夕阳还).
    {Kind::ClauseEnd, QStringLiteral("还"), QStringLiteral("huán")},
    // Day after day (朝朝暮暮); the data has no such word.
    {Kind::Phrase, QStringLiteral("朝朝"), QStringLiteral("zhāo zhāo")},
    // "Tomorrow" in these poems: the data reads the Ming dynasty, which came
    // three centuries after them.
    {Kind::Phrase, QStringLiteral("明朝"), QStringLiteral("míng zhāo")},
    // To go to court (朝天阙); needed since 朝 alone now reads zhāo.
    {Kind::Phrase, QStringLiteral("朝天"), QStringLiteral("cháo tiān")},
    // Returning home; the data has 还乡 but not 还家.
    {Kind::Phrase, QStringLiteral("还家"), QStringLiteral("huán jiā")},
    // The night watches: the data has 五更 and 初更 but not these, and reads
    // 更 alone as gèng, "more".
    {Kind::Phrase, QStringLiteral("二更"), QStringLiteral("èr gēng")},
    {Kind::Phrase, QStringLiteral("三更"), QStringLiteral("sān gēng")},
    {Kind::Phrase, QStringLiteral("四更"), QStringLiteral("sì gēng")},
    // Two layers (两重心字罗衣): without it the data's 重心, "centre of
    // gravity", takes the 重.
    {Kind::Phrase, QStringLiteral("两重"), QStringLiteral("liǎng chóng")},
    // To look at each other (空相觑): without it the Buddhist 空相 takes the 相.
    {Kind::Phrase, QStringLiteral("相觑"), QStringLiteral("xiāng qù")},
    // To attend to (应接不暇) is yìng; the data writes yīng.
    {Kind::Phrase, QStringLiteral("应接"), QStringLiteral("yìng jiē")},
    // To walk slowly (吟啸且徐行) is xíng; the data writes háng.
    {Kind::Phrase, QStringLiteral("徐行"), QStringLiteral("xú xíng")},
    // People walking (未有人行); the data's rén háng is the People's Bank.
    {Kind::Phrase, QStringLiteral("人行"), QStringLiteral("rén xíng")},
    // In verse 教人 is "makes one (grieve…)", the causative jiào; the data
    // reads "to teach people", jiāo.
    {Kind::Phrase, QStringLiteral("教人"), QStringLiteral("jiào rén")},
    // To answer in chorus (齐应和); needed since 应 alone now reads yīng.
    {Kind::Phrase, QStringLiteral("应和"), QStringLiteral("yìng hè")},
    // The Dipper turns (斗转城荒): the data reads 斗 alone as dòu, to fight.
    {Kind::Phrase, QStringLiteral("斗转"), QStringLiteral("dǒu zhuǎn")},
    // The creak of a door or a loom (轧轧开朱户) is yà yà; the data's gá is
    // another word.
    {Kind::Phrase, QStringLiteral("轧轧"), QStringLiteral("yà yà")},
    // Tuning strings or a zither is tiáo, to adjust; the data reads diào, a
    // tune.
    {Kind::Phrase, QStringLiteral("调弦"), QStringLiteral("tiáo xián")},
    {Kind::Phrase, QStringLiteral("调琴"), QStringLiteral("tiáo qín")},
};

} // namespace

std::span<const ReadingOverride> readingOverrides()
{
    return kOverrides;
}

} // namespace builder
