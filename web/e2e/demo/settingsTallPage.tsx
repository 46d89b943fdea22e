// The demo page every section shows in the window test: headings far apart, settings with controls.
const block = (title: string, rows: string[]) => (
  <section className="set-section" key={title}>
    <h3 className="set-h">{title}</h3>
    {rows.map((row) => (
      <div className="set-row" key={row} style={{ minHeight: 160 }}>
        <span className="set-row-label">{row}</span>
        <button type="button">{`Изменить: ${row}`}</button>
      </div>
    ))}
  </section>
);

export default function TallPage() {
  return (
    <>
      {block('Устройства', ['Микрофон', 'Динамик'])}
      {block('Голос', ['Режим ввода', 'Чувствительность'])}
      {block('Камера', ['Камера по умолчанию', 'Зеркалить видео'])}
      {block('Расширенные', ['Шумоподавление', 'Эхоподавление', 'Усиление'])}
      {block('Прочее', ['Звуки интерфейса', 'Звуковая панель', 'Громкость звуков'])}
    </>
  );
}
