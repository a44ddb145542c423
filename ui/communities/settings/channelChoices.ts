import type { ServerRank } from '../../core/store/records';

export const RANK_CHOICES: ReadonlyArray<{
  value: ServerRank;
  label: string;
  description: string;
}> = [
  { value: 'member', label: 'Все участники', description: 'Любой участник сервера' },
  {
    value: 'moderator',
    label: 'Модераторы и владелец',
    description: 'Только модераторы и владелец',
  },
  { value: 'owner', label: 'Только владелец', description: 'Только владелец сервера' },
];

export const SLOWMODE_CHOICES: ReadonlyArray<{ seconds: number; label: string }> = [
  { seconds: 0, label: 'Выключен' },
  { seconds: 5, label: '5 секунд' },
  { seconds: 10, label: '10 секунд' },
  { seconds: 30, label: '30 секунд' },
  { seconds: 60, label: '1 минута' },
  { seconds: 300, label: '5 минут' },
  { seconds: 600, label: '10 минут' },
  { seconds: 3600, label: '1 час' },
];
