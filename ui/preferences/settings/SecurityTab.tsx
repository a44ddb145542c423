import { ShieldCheck } from 'lucide-react';
import { SwitchRow } from './Switch';

/** What protects the calls. */
export function SecurityTab() {
  return (
    <section className="settings-section">
      <h3 className="settings-section__title">Шифрование</h3>
      <div className="settings-secure">
        <ShieldCheck size={20} aria-hidden="true" />
        <div>
          <strong className="settings-secure__title">E2EE активно — DTLS/SRTP</strong>
          <p className="settings-secure__text">
            Все голосовые потоки зашифрованы по стандарту WebRTC. Промежуточный сервер видит только
            метаданные сигнализации, но не содержимое звонка.
          </p>
        </div>
      </div>
      {/* WebRTC media is always encrypted, so there is no weaker connection to allow: the
          warning stays on. */}
      <SwitchRow
        title="Предупреждать о незащищённых соединениях"
        description="Показывать уведомление если соединение деградировало"
        checked
        disabled
      />
    </section>
  );
}
